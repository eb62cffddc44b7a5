#include "script/command_table.h"

#include <array>

#include "script/console_commands.h"
#include "script/control_commands.h"
#include "script/handler_contract.h"
#include "script/line_commands.h"
#include "script/register_commands.h"

namespace kvt {

namespace {

// Command numbers share a handler where the commands differ only by their
// number: IFW and WIFW, IFINKEY and TIMINKEY, the declarations, and the
// file commands of the three read channels.
constexpr std::array<CommandEntry, kCommandCount> kCommands{{
    {"SEND", HandleSend},  // 1: sends the text on the line
    {"WAIT", NotBuilt},  // 2: waits up to n seconds for received text to settle; time-out skips the
                         // next line
    {"GOTO", HandleGoto},  // 3: jumps to the LABEL line
    {"TIME", NotBuilt},    // 4: pauses n seconds (0: about half a second)
    {"IFM", HandleIfm},    // 5: compares two numbers; false skips the next line
    {"IFW", HandleIfw},  // 6: true when received text contains the text; false skips the next line
    {"LABEL", HandleDeclaration},  // 7: declares a jump target; no effect when run
    {"DISP", HandleDisp},          // 8: shows the text on the screen
    {"MEM", HandleDeclaration},    // 9: declares an M register; no effect when run
    {"END", HandleEnd},            // 10: ends the program (1: with the end message)
    {"SETM", HandleSetm},          // 11: sets an M register
    {"DISCNT", NotBuilt},          // 12: cuts the line (the line cut)
    {"RSSET", NotBuilt},   // 13: sets baud rate, data bits, stop bits, parity and flow control
    {"ADDM", HandleAddm},  // 14: adds, saturating at 65535
    {"SUBM", HandleSubm},  // 15: subtracts, stopping at 0
    {"WMEM", HandleDeclaration},   // 16: declares a WM register; no effect when run
    {"MOVWM", HandleMovwm},        // 17: copies one character or a whole text into a WM register
    {"PRINTWM", HandlePrintwm},    // 18: shows a WM register, with line end unless ;
    {"SETINWM", NotBuilt},         // 19: copies a quarter of the received text into a WM register
    {"IFWM", HandleIfwm},          // 20: compares or searches texts; false skips the next line
    {"SENDWM", HandleSendwm},      // 21: sends a WM register on the line
    {"LENWM", HandleLenwm},        // 22: length of a WM register into an M register
    {"PRINTM", HandlePrintm},      // 23: shows an M register in decimal
    {"INRST", NotBuilt},           // 24: clears the received text
    {"INPUTWM", NotBuilt},         // 25: line input from the keyboard into a WM register
    {"INPUTM", NotBuilt},          // 26: number input from the keyboard into an M register
    {"BZ", HandleBz},              // 27: beeps
    {"TIMEM", HandleDeclaration},  // 28: declares a T register; no effect when run
    {"SETTIME", NotBuilt},         // 29: sets a T register to now or to given values
    {"DISPTIME", NotBuilt},        // 30: shows a T register with Japanese unit labels
    {"ADDTIME", NotBuilt},         // 31: adds a duration to a T register
    {"CMPTIME", NotBuilt},       // 32: true when the first time is later; false skips the next line
    {"IFINKEY", HandleIfinkey},  // 33: true when a key was pressed (within n seconds); key into WM
    {"INKEYRST", HandleInkeyrst},  // 34: forgets a pressed key
    {"IFINRS", NotBuilt},      // 35: true when received text has settled; false skips the next line
    {"SUBTIME", NotBuilt},     // 36: seconds from the first to the second time into an M register
    {"ADDWM", HandleAddwm},    // 37: appends the second WM register to the first
    {"FILTA", NotBuilt},       // 38: removes bytes below 20h (text filter)
    {"GOSUB", HandleGosub},    // 39: calls the LABEL line as a subroutine
    {"RETURN", HandleReturn},  // 40: returns behind the last GOSUB
    {"FILDNST", NotBuilt},     // 41: opens the download file (A: append) or creates a directory (D)
    {"FILDNEND", NotBuilt},    // 42: closes the download file
    {"FILWRTWM", NotBuilt},    // 43: writes a WM register to the download file, with CR LF unless ;
    {"CNVWN", HandleCnvwn},    // 44: digits of a WM register into an M register
    {"CNVNW", HandleCnvnw},    // 45: decimal text of an M register into a WM register
    {"FILTB", NotBuilt},       // 46: keeps only the digits (text filter)
    {"KEYRSOFF", NotBuilt},    // 47: keys typed are no longer sent on the line
    {"KEYRSON", NotBuilt},     // 48: keys typed are sent on the line again
    {"LPRNWM", NotBuilt},      // 49: accepted and ignored
    {"UPLD", NotBuilt},        // 50: text upload of the file
    {"RICSLBA", NotBuilt},     // 51: accepted and ignored
    {"RPIDSP", NotBuilt},      // 52: accepted and ignored
    {"MOVFPB", NotBuilt},      // 53: as MOVFP on channel B
    {"FILDNOFF", NotBuilt},    // 54: pauses writing to the download file
    {"CLS", NotBuilt},         // 55: clears the current window
    {"FILUPST", NotBuilt},     // 56: opens a file for reading on channel A
    {"FILUPEND", NotBuilt},    // 57: closes channel A
    {"FILRDWM", NotBuilt},     // 58: reads the next line of channel A into the WM register
    {"FILSC", NotBuilt},       // 59: reads on to the next line of channel A that contains the text
    {"FILSCLB", NotBuilt},     // 60: accepted and ignored
    {"RICSLBB", NotBuilt},     // 61: accepted and ignored
    {"DSKFREE", NotBuilt},     // 62: free bytes of a drive, as decimal text
    {"RUN", NotBuilt},         // 63: ends this program and starts another
    {"INRSOFF", NotBuilt},     // 64: received data is no longer shown while the program runs
    {"INRSON", NotBuilt},      // 65: received data is shown again
    {"LOCATE", NotBuilt},      // 66: moves the cursor inside the current window
    {"TIMINKEY", HandleIfinkey},  // 67: waits up to n seconds for a key; key into WM; time-out
                                  // skips the next line
    {"SADDLFON", NotBuilt},       // 68: a LF is sent after every CR sent
    {"SADDLFOFF", NotBuilt},      // 69: no LF after CR sent
    {"FILTC", NotBuilt},          // 70: cuts the text from the first marker through the second
    {"ADDLFON", NotBuilt},        // 71: a LF is shown after every CR received
    {"ADDLFOFF", NotBuilt},       // 72: no LF after CR received
    {"LECBKON", NotBuilt},        // 73: local echo on
    {"LECBKOFF", NotBuilt},       // 74: local echo off
    {"WSTIME", NotBuilt},         // 75: two-digit fields of a T register into a WM register
    {"FILUPSTB", NotBuilt},       // 76: opens a file for reading on channel B
    {"FILRDWMB", NotBuilt},       // 77: as FILRDWM on channel B
    {"FILSCB", NotBuilt},         // 78: as FILSC on channel B
    {"FILUPENDB", NotBuilt},      // 79: closes channel B
    {"BINDN", NotBuilt},          // 80: binary download with protocol p
    {"WIND", NotBuilt},           // 81: sets the current window, optional frame and background
    {"RSSTI",
     NotBuilt},  // 82: sets the quiet time that settles received text (hundredths of a second)
    {"WEEK", NotBuilt},        // 83: day of the week into an M register
    {"EXE", NotBuilt},         // 84: runs a DOS command
    {"FILDNON", NotBuilt},     // 85: resumes writing to the download file
    {"DIVM", HandleDivm},      // 86: divides
    {"MULM", HandleMulm},      // 87: multiplies, saturating at 65535
    {"WAITW", NotBuilt},       // 88: waits up to n seconds for a text; time-out skips the next line
    {"BINUP", NotBuilt},       // 89: binary upload with protocol p
    {"SENDBRK", NotBuilt},     // 90: sends a break signal
    {"KNJBS", NotBuilt},       // 91: BS of a double-byte character sends one or two BS
    {"FINDFF", NotBuilt},      // 92: first directory entry matching the pattern
    {"FINDNF", NotBuilt},      // 93: next directory entry
    {"BLSET", NotBuilt},       // 94: lets the user pick a backlog line into a WM register
    {"KVMENU", NotBuilt},      // 95: pop-up menu from a text file; jumps by the choice
    {"WINDDSP", NotBuilt},     // 96: draws a framed window with a title
    {"COLOR", NotBuilt},       // 97: sets the text colour 0 to 7
    {"KNJCHK", HandleKnjchk},  // 98: 1 when a WM register begins with a double-byte character
    {"MOVFP", NotBuilt},       // 99: skips n lines of channel A; 0 goes back to the start
    {"BLSEND", NotBuilt},      // 100: sends the whole backlog on the line
    {"FILTD", NotBuilt},       // 101: keeps the characters at positions a to b
    {"RSINWM", NotBuilt},      // 102: reads a line typed by the remote side into a WM register
    {"TIMDSPST", NotBuilt},    // 103: accepted and ignored
    {"TIMDSPEND", NotBuilt},   // 104: accepted and ignored
    {"WIFW", HandleIfw},       // 105: as IFW with wildcards
    {"WWAITW", NotBuilt},      // 106: as WAITW with wildcards
    {"FILUPSTC", NotBuilt},    // 107: opens a file for reading on channel C
    {"FILRDWMC", NotBuilt},    // 108: as FILRDWM on channel C
    {"FILSCC", NotBuilt},      // 109: as FILSC on channel C
    {"FILUPENDC", NotBuilt},   // 110: closes channel C
    {"MOVFPC", NotBuilt},      // 111: as MOVFP on channel C
    {"FILDEL", NotBuilt},      // 112: deletes a file
    {"FILREN", NotBuilt},      // 113: renames a file
    {"FILCOPY", NotBuilt},     // 114: copies a file
    {"CLOSE", NotBuilt},       // 115: ends the terminal program
    {"FILTE", NotBuilt},       // 116: replaces occurrences of one or two characters
    {"WMBIN", HandleWmbin},    // 117: characters into groups of eight binary digits
    {"BINWM", HandleBinwm},    // 118: groups of binary digits into characters
    {"CNVWC", HandleCnvwc},    // 119: code of the first character into an M register
    {"CNVCW", HandleCnvcw},    // 120: character of a code into a WM register
    {"SENDM", HandleSendm},    // 121: sends the low byte, the high byte or both
    {"MJMP", HandleMjmp},      // 122: jumps forward by the value of an M register
    {"DVWM", HandleDvwm},      // 123: copies a 40-character field between WM registers
    {"PWSET", NotBuilt},       // 124: sets the menu lock password
    {"FTSET", NotBuilt},       // 125: sets the date and time of a file
    {"FILTH", NotBuilt},       // 126: keeps only bytes 20h to 7Fh (text filter)
    {"FILDNSTN", NotBuilt},    // 127: as FILDNST; success gives SkipNext, failure StepDone
    {"INT", NotBuilt},         // 128: calls DOS interrupt 21h or BIOS interrupt 15h
    {"OUTPT", NotBuilt},       // 129: writes an I/O port
    {"INPT", NotBuilt},        // 130: reads an I/O port into an M register
    {"MEMAND", HandleMemand},  // 131: bitwise AND
    {"MEMOR", HandleMemor},    // 132: bitwise OR
}};

constexpr std::array<std::uint8_t, 28> kWithoutOperand = {
    kCmdDiscnt,   kCmdInrst,     kCmdBz,        kCmdInkeyrst,  kCmdIfinrs,  kCmdReturn,
    kCmdFildnend, kCmdKeyrsoff,  kCmdKeyrson,   kCmdFildnoff,  kCmdCls,     kCmdFilupend,
    kCmdInrsoff,  kCmdInrson,    kCmdSaddlfon,  kCmdSaddlfoff, kCmdAddlfon, kCmdAddlfoff,
    kCmdLecbkon,  kCmdLecbkoff,  kCmdFilupendb, kCmdFildnon,   kCmdSendbrk, kCmdBlsend,
    kCmdTimdspst, kCmdTimdspend, kCmdFilupendc, kCmdClose};

}  // namespace

const CommandEntry* FindCommand(int number) {
  if (number < 1 || number > kCommandCount) return nullptr;
  return &kCommands[number - 1];
}

int FindKeyword(const std::uint8_t* word, int length) {
  if (length <= 0 || length >= kKeywordSlotSize) return 0;
  for (int n = 0; n < kCommandCount; ++n) {
    const char* slot = kCommands[n].keyword;
    int i = 0;
    while (i < length && static_cast<std::uint8_t>(slot[i]) == word[i]) ++i;
    if (i == length && slot[i] == '\0') return n + 1;
  }
  return 0;
}

bool StoredWithoutOperand(int number) {
  for (std::uint8_t n : kWithoutOperand) {
    if (n == number) return true;
  }
  return false;
}

bool IsDeclaration(int number) {
  return number == kCmdMem || number == kCmdWmem || number == kCmdTimem;
}

}  // namespace kvt
