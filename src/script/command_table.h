// The keyword table of the script language: 132 keywords in the order of
// their command numbers, each with its handler. The loader turns a keyword
// into its number here; the interpreter calls the handler by that number.
#pragma once

#include <cstdint>

namespace kvt {

struct System;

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

// A handler runs one command at the interpreter's parse position and ends
// it through the contract of handler_contract.h.
using CommandHandler = void (*)(System& sys);

struct CommandEntry {
  char keyword[kKeywordSlotSize];
  CommandHandler handler;
};

// The entry of a command number from 1 to 132; nullptr for any other.
const CommandEntry* FindCommand(int number);
// The command number of an upper-case keyword of length bytes compared
// with the slots in table order; 0 when none matches.
int FindKeyword(const std::uint8_t* word, int length);
// True for the commands stored without an operand.
bool StoredWithoutOperand(int number);
// True for MEM, WMEM and TIMEM, whose stored form carries a register number.
bool IsDeclaration(int number);

}  // namespace kvt
