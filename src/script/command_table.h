// The command table of the script language: one row per command, in the
// order of the command numbers, with its keyword, its handler and the
// flags of its operand. The loader turns a keyword into its number here;
// the interpreter calls the handler by that number.
#pragma once

#include <array>
#include <cstdint>

#include "script/backlog_pick_command.h"
#include "script/backlog_send_command.h"
#include "script/console_commands.h"
#include "script/control_commands.h"
#include "script/handler_contract.h"
#include "script/input_commands.h"
#include "script/line_commands.h"
#include "script/line_option_commands.h"
#include "script/menu_command.h"
#include "script/received_commands.h"
#include "script/register_commands.h"
#include "script/screen_commands.h"
#include "script/system_commands.h"
#include "script/time_commands.h"
#include "script/transfer_commands.h"
#include "script/wait_commands.h"
#include "script/window_commands.h"

namespace kvt {

inline constexpr int kCommandCount = 132;
inline constexpr int kKeywordSlotSize = 10;  // a keyword of at most 9 letters and its zeros

enum CommandNumber : std::uint8_t {
  kCmdSend = 1,
  kCmdWait = 2,
  kCmdGoto = 3,
  kCmdTime = 4,
  kCmdIfm = 5,
  kCmdIfw = 6,
  kCmdLabel = 7,
  kCmdDisp = 8,
  kCmdMem = 9,
  kCmdEnd = 10,
  kCmdSetm = 11,
  kCmdDiscnt = 12,
  kCmdRsset = 13,
  kCmdAddm = 14,
  kCmdSubm = 15,
  kCmdWmem = 16,
  kCmdMovwm = 17,
  kCmdPrintwm = 18,
  kCmdSetinwm = 19,
  kCmdIfwm = 20,
  kCmdSendwm = 21,
  kCmdLenwm = 22,
  kCmdPrintm = 23,
  kCmdInrst = 24,
  kCmdInputwm = 25,
  kCmdInputm = 26,
  kCmdBz = 27,
  kCmdTimem = 28,
  kCmdSettime = 29,
  kCmdDisptime = 30,
  kCmdAddtime = 31,
  kCmdCmptime = 32,
  kCmdIfinkey = 33,
  kCmdInkeyrst = 34,
  kCmdIfinrs = 35,
  kCmdSubtime = 36,
  kCmdAddwm = 37,
  kCmdFilta = 38,
  kCmdGosub = 39,
  kCmdReturn = 40,
  kCmdFildnst = 41,
  kCmdFildnend = 42,
  kCmdFilwrtwm = 43,
  kCmdCnvwn = 44,
  kCmdCnvnw = 45,
  kCmdFiltb = 46,
  kCmdKeyrsoff = 47,
  kCmdKeyrson = 48,
  kCmdLprnwm = 49,
  kCmdUpld = 50,
  kCmdRicslba = 51,
  kCmdRpidsp = 52,
  kCmdMovfpb = 53,
  kCmdFildnoff = 54,
  kCmdCls = 55,
  kCmdFilupst = 56,
  kCmdFilupend = 57,
  kCmdFilrdwm = 58,
  kCmdFilsc = 59,
  kCmdFilsclb = 60,
  kCmdRicslbb = 61,
  kCmdDskfree = 62,
  kCmdRun = 63,
  kCmdInrsoff = 64,
  kCmdInrson = 65,
  kCmdLocate = 66,
  kCmdTiminkey = 67,
  kCmdSaddlfon = 68,
  kCmdSaddlfoff = 69,
  kCmdFiltc = 70,
  kCmdAddlfon = 71,
  kCmdAddlfoff = 72,
  kCmdLecbkon = 73,
  kCmdLecbkoff = 74,
  kCmdWstime = 75,
  kCmdFilupstb = 76,
  kCmdFilrdwmb = 77,
  kCmdFilscb = 78,
  kCmdFilupendb = 79,
  kCmdBindn = 80,
  kCmdWind = 81,
  kCmdRssti = 82,
  kCmdWeek = 83,
  kCmdExe = 84,
  kCmdFildnon = 85,
  kCmdDivm = 86,
  kCmdMulm = 87,
  kCmdWaitw = 88,
  kCmdBinup = 89,
  kCmdSendbrk = 90,
  kCmdKnjbs = 91,
  kCmdFindff = 92,
  kCmdFindnf = 93,
  kCmdBlset = 94,
  kCmdKvmenu = 95,
  kCmdWinddsp = 96,
  kCmdColor = 97,
  kCmdKnjchk = 98,
  kCmdMovfp = 99,
  kCmdBlsend = 100,
  kCmdFiltd = 101,
  kCmdRsinwm = 102,
  kCmdTimdspst = 103,
  kCmdTimdspend = 104,
  kCmdWifw = 105,
  kCmdWwaitw = 106,
  kCmdFilupstc = 107,
  kCmdFilrdwmc = 108,
  kCmdFilscc = 109,
  kCmdFilupendc = 110,
  kCmdMovfpc = 111,
  kCmdFildel = 112,
  kCmdFilren = 113,
  kCmdFilcopy = 114,
  kCmdClose = 115,
  kCmdFilte = 116,
  kCmdWmbin = 117,
  kCmdBinwm = 118,
  kCmdCnvwc = 119,
  kCmdCnvcw = 120,
  kCmdSendm = 121,
  kCmdMjmp = 122,
  kCmdDvwm = 123,
  kCmdPwset = 124,
  kCmdFtset = 125,
  kCmdFilth = 126,
  kCmdFildnstn = 127,
  kCmdInt = 128,
  kCmdOutpt = 129,
  kCmdInpt = 130,
  kCmdMemand = 131,
  kCmdMemor = 132,
};

// What the loader, the check pass and the name reader need to know of a
// command's operand, as bits.
enum OperandFlag : std::uint8_t {
  // Stored without an operand; any text behind the keyword is ignored.
  kWithoutOperand = 1 << 0,
  // MEM, WMEM and TIMEM: stored with the register number from 1 before the
  // name.
  kRegisterNumber = 1 << 1,
  // LABEL, MEM, WMEM and TIMEM: the check pass checks the declared name
  // against the other declarations of its kind instead of parsing it.
  kDeclaresName = 1 << 2,
  // A register name in the operand may end with ";", which a further item
  // follows.
  kSemicolonEndsName = 1 << 3,
};

struct CommandRow {
  CommandNumber number;
  char keyword[kKeywordSlotSize];
  const CommandHandler* handler;
  std::uint8_t flags;  // OperandFlag bits
};

namespace command_table {

// The operand forms of the rows.
inline constexpr std::uint8_t kOperand = 0;
inline constexpr std::uint8_t kBare = kWithoutOperand;
inline constexpr std::uint8_t kNameThenSemicolon = kSemicolonEndsName;
inline constexpr std::uint8_t kLabelDeclaration = kDeclaresName;
inline constexpr std::uint8_t kRegisterDeclaration = kDeclaresName | kRegisterNumber;

// Command numbers share a handler where the commands differ only by their
// number: IFW and WIFW, IFINKEY and TIMINKEY, the declarations, and the
// file commands of the three read channels.
inline constexpr std::array<CommandRow, kCommandCount> kRows{{
    // Sends the text on the line.
    {kCmdSend, "SEND", &kSendHandler, kOperand},
    // Waits up to n seconds for received text to settle; time-out skips the next line.
    {kCmdWait, "WAIT", &kWaitHandler, kOperand},
    // Jumps to the LABEL line.
    {kCmdGoto, "GOTO", &kGotoHandler, kOperand},
    // Pauses n seconds (0: about half a second).
    {kCmdTime, "TIME", &kTimeHandler, kOperand},
    // Compares two numbers; false skips the next line.
    {kCmdIfm, "IFM", &kIfmHandler, kOperand},
    // True when received text contains the text; false skips the next line.
    {kCmdIfw, "IFW", &kIfwHandler, kOperand},
    // Declares a jump target; no effect when run.
    {kCmdLabel, "LABEL", &kDeclarationHandler, kLabelDeclaration},
    // Shows the text on the screen.
    {kCmdDisp, "DISP", &kDispHandler, kOperand},
    // Declares an M register; no effect when run.
    {kCmdMem, "MEM", &kDeclarationHandler, kRegisterDeclaration},
    // Ends the program (1: with the end message).
    {kCmdEnd, "END", &kEndHandler, kOperand},
    // Sets an M register.
    {kCmdSetm, "SETM", &kSetmHandler, kOperand},
    // Cuts the line (the line cut).
    {kCmdDiscnt, "DISCNT", &kDiscntHandler, kBare},
    // Sets baud rate, data bits, stop bits, parity and flow control.
    {kCmdRsset, "RSSET", &kRssetHandler, kOperand},
    // Adds, saturating at 65535.
    {kCmdAddm, "ADDM", &kAddmHandler, kOperand},
    // Subtracts, stopping at 0.
    {kCmdSubm, "SUBM", &kSubmHandler, kOperand},
    // Declares a WM register; no effect when run.
    {kCmdWmem, "WMEM", &kDeclarationHandler, kRegisterDeclaration},
    // Copies one character or a whole text into a WM register.
    {kCmdMovwm, "MOVWM", &kMovwmHandler, kOperand},
    // Shows a WM register, with line end unless ;.
    {kCmdPrintwm, "PRINTWM", &kPrintwmHandler, kNameThenSemicolon},
    // Copies a quarter of the received text into a WM register.
    {kCmdSetinwm, "SETINWM", &kSetinwmHandler, kOperand},
    // Compares or searches texts; false skips the next line.
    {kCmdIfwm, "IFWM", &kIfwmHandler, kOperand},
    // Sends a WM register on the line.
    {kCmdSendwm, "SENDWM", &kSendwmHandler, kOperand},
    // Length of a WM register into an M register.
    {kCmdLenwm, "LENWM", &kLenwmHandler, kOperand},
    // Shows an M register in decimal.
    {kCmdPrintm, "PRINTM", &kPrintmHandler, kNameThenSemicolon},
    // Clears the received text.
    {kCmdInrst, "INRST", &kInrstHandler, kBare},
    // Line input from the keyboard into a WM register.
    {kCmdInputwm, "INPUTWM", &kInputwmHandler, kOperand},
    // Number input from the keyboard into an M register.
    {kCmdInputm, "INPUTM", &kInputmHandler, kOperand},
    // Beeps.
    {kCmdBz, "BZ", &kBzHandler, kBare},
    // Declares a T register; no effect when run.
    {kCmdTimem, "TIMEM", &kDeclarationHandler, kRegisterDeclaration},
    // Sets a T register to now or to given values.
    {kCmdSettime, "SETTIME", &kSettimeHandler, kOperand},
    // Shows a T register with Japanese unit labels.
    {kCmdDisptime, "DISPTIME", &kDisptimeHandler, kNameThenSemicolon},
    // Adds a duration to a T register.
    {kCmdAddtime, "ADDTIME", &kAddtimeHandler, kOperand},
    // True when the first time is later; false skips the next line.
    {kCmdCmptime, "CMPTIME", &kCmptimeHandler, kOperand},
    // True when a key was pressed (within n seconds); key into WM.
    {kCmdIfinkey, "IFINKEY", &kIfinkeyHandler, kOperand},
    // Forgets a pressed key.
    {kCmdInkeyrst, "INKEYRST", &kInkeyrstHandler, kBare},
    // True when received text has settled; false skips the next line.
    {kCmdIfinrs, "IFINRS", &kIfinrsHandler, kBare},
    // Seconds from the first to the second time into an M register.
    {kCmdSubtime, "SUBTIME", &kSubtimeHandler, kOperand},
    // Appends the second WM register to the first.
    {kCmdAddwm, "ADDWM", &kAddwmHandler, kOperand},
    // Removes bytes below 20h (text filter).
    {kCmdFilta, "FILTA", &kNotBuilt, kOperand},
    // Calls the LABEL line as a subroutine.
    {kCmdGosub, "GOSUB", &kGosubHandler, kOperand},
    // Returns behind the last GOSUB.
    {kCmdReturn, "RETURN", &kReturnHandler, kBare},
    // Opens the download file (A: append) or creates a directory (D).
    {kCmdFildnst, "FILDNST", &kNotBuilt, kOperand},
    // Closes the download file.
    {kCmdFildnend, "FILDNEND", &kNotBuilt, kBare},
    // Writes a WM register to the download file, with CR LF unless ;.
    {kCmdFilwrtwm, "FILWRTWM", &kNotBuilt, kNameThenSemicolon},
    // Digits of a WM register into an M register.
    {kCmdCnvwn, "CNVWN", &kCnvwnHandler, kOperand},
    // Decimal text of an M register into a WM register.
    {kCmdCnvnw, "CNVNW", &kCnvnwHandler, kOperand},
    // Keeps only the digits (text filter).
    {kCmdFiltb, "FILTB", &kNotBuilt, kOperand},
    // Keys typed are no longer sent on the line.
    {kCmdKeyrsoff, "KEYRSOFF", &kKeyrsoffHandler, kBare},
    // Keys typed are sent on the line again.
    {kCmdKeyrson, "KEYRSON", &kKeyrsonHandler, kBare},
    // Accepted and ignored.
    {kCmdLprnwm, "LPRNWM", &kLprnwmHandler, kNameThenSemicolon},
    // Text upload of the file.
    {kCmdUpld, "UPLD", &kUpldHandler, kOperand},
    // Accepted and ignored.
    {kCmdRicslba, "RICSLBA", &kIgnoredHandler, kOperand},
    // Accepted and ignored.
    {kCmdRpidsp, "RPIDSP", &kIgnoredHandler, kOperand},
    // As MOVFP on channel B.
    {kCmdMovfpb, "MOVFPB", &kNotBuilt, kOperand},
    // Pauses writing to the download file.
    {kCmdFildnoff, "FILDNOFF", &kNotBuilt, kBare},
    // Clears the current window.
    {kCmdCls, "CLS", &kClsHandler, kBare},
    // Opens a file for reading on channel A.
    {kCmdFilupst, "FILUPST", &kNotBuilt, kOperand},
    // Closes channel A.
    {kCmdFilupend, "FILUPEND", &kNotBuilt, kBare},
    // Reads the next line of channel A into the WM register.
    {kCmdFilrdwm, "FILRDWM", &kNotBuilt, kOperand},
    // Reads on to the next line of channel A that contains the text.
    {kCmdFilsc, "FILSC", &kNotBuilt, kOperand},
    // Accepted and ignored.
    {kCmdFilsclb, "FILSCLB", &kIgnoredHandler, kOperand},
    // Accepted and ignored.
    {kCmdRicslbb, "RICSLBB", &kIgnoredHandler, kOperand},
    // Free bytes of a drive, as decimal text.
    {kCmdDskfree, "DSKFREE", &kNotBuilt, kOperand},
    // Ends this program and starts another.
    {kCmdRun, "RUN", &kRunHandler, kOperand},
    // Received data is no longer shown while the program runs.
    {kCmdInrsoff, "INRSOFF", &kInrsoffHandler, kBare},
    // Received data is shown again.
    {kCmdInrson, "INRSON", &kInrsonHandler, kBare},
    // Moves the cursor inside the current window.
    {kCmdLocate, "LOCATE", &kLocateHandler, kNameThenSemicolon},
    // Waits up to n seconds for a key; key into WM; time-out skips the next line.
    {kCmdTiminkey, "TIMINKEY", &kIfinkeyHandler, kOperand},
    // A LF is sent after every CR sent.
    {kCmdSaddlfon, "SADDLFON", &kSaddlfonHandler, kBare},
    // No LF after CR sent.
    {kCmdSaddlfoff, "SADDLFOFF", &kSaddlfoffHandler, kBare},
    // Cuts the text from the first marker through the second.
    {kCmdFiltc, "FILTC", &kNotBuilt, kOperand},
    // A LF is shown after every CR received.
    {kCmdAddlfon, "ADDLFON", &kAddlfonHandler, kBare},
    // No LF after CR received.
    {kCmdAddlfoff, "ADDLFOFF", &kAddlfoffHandler, kBare},
    // Local echo on.
    {kCmdLecbkon, "LECBKON", &kLecbkonHandler, kBare},
    // Local echo off.
    {kCmdLecbkoff, "LECBKOFF", &kLecbkoffHandler, kBare},
    // Two-digit fields of a T register into a WM register.
    {kCmdWstime, "WSTIME", &kWstimeHandler, kOperand},
    // Opens a file for reading on channel B.
    {kCmdFilupstb, "FILUPSTB", &kNotBuilt, kOperand},
    // As FILRDWM on channel B.
    {kCmdFilrdwmb, "FILRDWMB", &kNotBuilt, kOperand},
    // As FILSC on channel B.
    {kCmdFilscb, "FILSCB", &kNotBuilt, kOperand},
    // Closes channel B.
    {kCmdFilupendb, "FILUPENDB", &kNotBuilt, kBare},
    // Binary download with protocol p.
    {kCmdBindn, "BINDN", &kBindnHandler, kOperand},
    // Sets the current window, optional frame and background.
    {kCmdWind, "WIND", &kWindHandler, kOperand},
    // Sets the quiet time that settles received text (hundredths of a second).
    {kCmdRssti, "RSSTI", &kRsstiHandler, kOperand},
    // Day of the week into an M register.
    {kCmdWeek, "WEEK", &kWeekHandler, kOperand},
    // Runs a DOS command.
    {kCmdExe, "EXE", &kExeHandler, kOperand},
    // Resumes writing to the download file.
    {kCmdFildnon, "FILDNON", &kNotBuilt, kBare},
    // Divides.
    {kCmdDivm, "DIVM", &kDivmHandler, kOperand},
    // Multiplies, saturating at 65535.
    {kCmdMulm, "MULM", &kMulmHandler, kOperand},
    // Waits up to n seconds for a text; time-out skips the next line.
    {kCmdWaitw, "WAITW", &kWaitwHandler, kOperand},
    // Binary upload with protocol p.
    {kCmdBinup, "BINUP", &kBinupHandler, kOperand},
    // Sends a break signal.
    {kCmdSendbrk, "SENDBRK", &kSendbrkHandler, kBare},
    // BS of a double-byte character sends one or two BS.
    {kCmdKnjbs, "KNJBS", &kKnjbsHandler, kOperand},
    // First directory entry matching the pattern.
    {kCmdFindff, "FINDFF", &kNotBuilt, kOperand},
    // Next directory entry.
    {kCmdFindnf, "FINDNF", &kNotBuilt, kOperand},
    // Lets the user pick a backlog line into a WM register.
    {kCmdBlset, "BLSET", &kBlsetHandler, kOperand},
    // Pop-up menu from a text file; jumps by the choice.
    {kCmdKvmenu, "KVMENU", &kKvmenuHandler, kOperand},
    // Draws a framed window with a title.
    {kCmdWinddsp, "WINDDSP", &kWinddspHandler, kOperand},
    // Sets the text colour 0 to 7.
    {kCmdColor, "COLOR", &kColorHandler, kOperand},
    // 1 when a WM register begins with a double-byte character.
    {kCmdKnjchk, "KNJCHK", &kKnjchkHandler, kOperand},
    // Skips n lines of channel A; 0 goes back to the start.
    {kCmdMovfp, "MOVFP", &kNotBuilt, kOperand},
    // Sends the whole backlog on the line.
    {kCmdBlsend, "BLSEND", &kBlsendHandler, kBare},
    // Keeps the characters at positions a to b.
    {kCmdFiltd, "FILTD", &kNotBuilt, kOperand},
    // Reads a line typed by the remote side into a WM register.
    {kCmdRsinwm, "RSINWM", &kRsinwmHandler, kOperand},
    // Accepted and ignored.
    {kCmdTimdspst, "TIMDSPST", &kIgnoredHandler, kBare},
    // Accepted and ignored.
    {kCmdTimdspend, "TIMDSPEND", &kIgnoredHandler, kBare},
    // As IFW with wildcards.
    {kCmdWifw, "WIFW", &kIfwHandler, kOperand},
    // As WAITW with wildcards.
    {kCmdWwaitw, "WWAITW", &kWaitwHandler, kOperand},
    // Opens a file for reading on channel C.
    {kCmdFilupstc, "FILUPSTC", &kNotBuilt, kOperand},
    // As FILRDWM on channel C.
    {kCmdFilrdwmc, "FILRDWMC", &kNotBuilt, kOperand},
    // As FILSC on channel C.
    {kCmdFilscc, "FILSCC", &kNotBuilt, kOperand},
    // Closes channel C.
    {kCmdFilupendc, "FILUPENDC", &kNotBuilt, kBare},
    // As MOVFP on channel C.
    {kCmdMovfpc, "MOVFPC", &kNotBuilt, kOperand},
    // Deletes a file.
    {kCmdFildel, "FILDEL", &kNotBuilt, kOperand},
    // Renames a file.
    {kCmdFilren, "FILREN", &kNotBuilt, kOperand},
    // Copies a file.
    {kCmdFilcopy, "FILCOPY", &kNotBuilt, kOperand},
    // Ends the terminal program.
    {kCmdClose, "CLOSE", &kCloseHandler, kBare},
    // Replaces occurrences of one or two characters.
    {kCmdFilte, "FILTE", &kNotBuilt, kOperand},
    // Characters into groups of eight binary digits.
    {kCmdWmbin, "WMBIN", &kWmbinHandler, kOperand},
    // Groups of binary digits into characters.
    {kCmdBinwm, "BINWM", &kBinwmHandler, kOperand},
    // Code of the first character into an M register.
    {kCmdCnvwc, "CNVWC", &kCnvwcHandler, kOperand},
    // Character of a code into a WM register.
    {kCmdCnvcw, "CNVCW", &kCnvcwHandler, kOperand},
    // Sends the low byte, the high byte or both.
    {kCmdSendm, "SENDM", &kSendmHandler, kOperand},
    // Jumps forward by the value of an M register.
    {kCmdMjmp, "MJMP", &kMjmpHandler, kOperand},
    // Copies a 40-character field between WM registers.
    {kCmdDvwm, "DVWM", &kDvwmHandler, kOperand},
    // Sets the menu lock password.
    {kCmdPwset, "PWSET", &kPwsetHandler, kOperand},
    // Sets the date and time of a file.
    {kCmdFtset, "FTSET", &kNotBuilt, kOperand},
    // Keeps only bytes 20h to 7Fh (text filter).
    {kCmdFilth, "FILTH", &kNotBuilt, kOperand},
    // As FILDNST; success gives SkipNext, failure StepDone.
    {kCmdFildnstn, "FILDNSTN", &kNotBuilt, kOperand},
    // Calls DOS interrupt 21h or BIOS interrupt 15h.
    {kCmdInt, "INT", &kIntHandler, kOperand},
    // Writes an I/O port.
    {kCmdOutpt, "OUTPT", &kOutptHandler, kOperand},
    // Reads an I/O port into an M register.
    {kCmdInpt, "INPT", &kInptHandler, kOperand},
    // Bitwise AND.
    {kCmdMemand, "MEMAND", &kMemandHandler, kOperand},
    // Bitwise OR.
    {kCmdMemor, "MEMOR", &kMemorHandler, kOperand},
}};

// Row i holds command number i + 1.
constexpr bool NumberedInOrder() {
  for (int i = 0; i < kCommandCount; ++i) {
    if (kRows[i].number != i + 1) return false;
  }
  return true;
}
static_assert(NumberedInOrder(), "row i of the command table holds command number i + 1");

}  // namespace command_table

// The row of a command number from 1 to 132; nullptr for any other.
inline const CommandRow* FindCommand(int number) {
  if (number < 1 || number > kCommandCount) return nullptr;
  return &command_table::kRows[number - 1];
}
// The command number of an upper-case keyword of length bytes compared
// with the slots in table order; 0 when none matches.
int FindKeyword(const std::uint8_t* word, int length);
// The operand flags of a command number; 0 for an unknown one.
inline std::uint8_t OperandFlags(int number) {
  if (number < 1 || number > kCommandCount) return 0;
  return command_table::kRows[number - 1].flags;
}
// True for the commands stored without an operand.
inline bool StoredWithoutOperand(int number) {
  return (OperandFlags(number) & kWithoutOperand) != 0;
}
// True for MEM, WMEM and TIMEM, whose stored form carries a register number.
inline bool IsDeclaration(int number) {
  return (OperandFlags(number) & kRegisterNumber) != 0;
}

}  // namespace kvt
