// The random programs of the script commands fuzz target: the source text
// of a .PRG file built from the bytes of a fuzz input. The program declares
// M registers N and V, WM registers W and X (holding a box and a menu
// setting) and T registers S and E, then runs commands whose keywords come
// from the command table: every command of the line, time and console
// families that has a handler, with the register and flow commands that
// set values up and loop, so a command built later is taken in without a
// change here. Each operand is either put together from loose items
// (names declared and undeclared and of the wrong kind, numbers at and
// beyond their limits, "$" names, letters, quoted texts, garbage bytes,
// runs up to the longest line) or follows the shape the command takes,
// its slots filled with values that are mostly sound and sometimes not.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "script/command_table.h"
#include "script/handler_contract.h"

namespace kvt::fuzz {

// The input, a byte at a time; zeros once it is used up.
class InputBytes {
 public:
  InputBytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t Next() { return at_ < size_ ? data_[at_++] : 0; }
  bool Empty() const { return at_ >= size_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// The commands the programs are made of. Numbers only: keywords and
// handlers come from the command table.
inline constexpr std::uint8_t kFuzzedCommands[] = {
    // Line commands.
    kCmdSend, kCmdSendwm, kCmdSendm, kCmdBlsend, kCmdSendbrk, kCmdDiscnt, kCmdWait, kCmdWaitw,
    kCmdWwaitw, kCmdIfinrs, kCmdInrst, kCmdSetinwm, kCmdRsinwm, kCmdRsset, kCmdRssti, kCmdKeyrsoff,
    kCmdKeyrson, kCmdSaddlfon, kCmdSaddlfoff, kCmdAddlfon, kCmdAddlfoff, kCmdLecbkon, kCmdLecbkoff,
    kCmdKnjbs, kCmdInrsoff, kCmdInrson, kCmdRicslba, kCmdRpidsp, kCmdFilsclb, kCmdRicslbb,
    // Time commands.
    kCmdTime, kCmdSettime, kCmdDisptime, kCmdAddtime, kCmdCmptime, kCmdSubtime, kCmdWstime,
    kCmdWeek, kCmdTimdspst, kCmdTimdspend,
    // Console commands.
    kCmdDisp, kCmdPrintwm, kCmdPrintm, kCmdLprnwm, kCmdBz, kCmdCls, kCmdLocate, kCmdColor,
    kCmdInputwm, kCmdInputm, kCmdWind, kCmdWinddsp, kCmdKvmenu, kCmdBlset,
    // Values and flow, so that operands name registers holding something.
    kCmdSetm, kCmdAddm, kCmdMovwm, kCmdAddwm, kCmdCnvnw, kCmdIfm, kCmdIfw, kCmdWifw, kCmdIfinkey,
    kCmdTiminkey, kCmdInkeyrst, kCmdGoto, kCmdGosub, kCmdReturn};

// The fuzzed commands that have a handler.
inline std::vector<const CommandRow*> FuzzedRows() {
  std::vector<const CommandRow*> rows;
  for (const std::uint8_t number : kFuzzedCommands) {
    const CommandRow* row = FindCommand(number);
    if (row != nullptr && row->handler != &kNotBuilt) rows.push_back(row);
  }
  return rows;
}

// The shape of a command's operand, one character a slot:
//   m w t   an M, WM or T register name      v  "#" and a number, or an M name
//   n       a plain number                    d  one or two digits
//   l       an option letter                  y  time field letters (Y M D H I)
//   q       a text in single quotes           x  a text running to the end
//   s       a settings text                   f  a menu file name
//   $       "$" and a WM register name        L  the label
// Any other character stands for itself.
struct OperandShape {
  std::uint8_t number;
  const char* shape;
};

inline constexpr OperandShape kShapes[] = {
    {kCmdSend, "x"},
    {kCmdSendwm, "w"},
    {kCmdSendm, "m,l"},
    {kCmdWait, "n,l"},
    {kCmdWaitw, "v,x"},
    {kCmdWwaitw, "v,x"},
    {kCmdSetinwm, "w,l"},
    {kCmdRsinwm, "w,v,v"},
    {kCmdRsset, "s"},
    {kCmdRssti, "n"},
    {kCmdKnjbs, "l"},
    {kCmdTime, "n"},
    {kCmdSettime, "t,v,v,v,v,v"},
    {kCmdDisptime, "t;"},
    {kCmdAddtime, "t,v,v,v"},
    {kCmdCmptime, "t,t"},
    {kCmdSubtime, "t,t,m"},
    {kCmdWstime, "w,t,y"},
    {kCmdWeek, "m"},
    {kCmdDisp, "x"},
    {kCmdPrintwm, "w;"},
    {kCmdPrintm, "m;"},
    {kCmdLprnwm, "w"},
    {kCmdLocate, "v;v"},
    {kCmdColor, "v"},
    {kCmdInputwm, "w,n,l"},
    {kCmdInputm, "m"},
    {kCmdWind, "d,d,d,d,d,d"},
    {kCmdWinddsp, "x-d-d-d-d-d-"},
    {kCmdKvmenu, "f-d-d-d-d-"},
    {kCmdBlset, "w"},
    {kCmdSetm, "m,v"},
    {kCmdAddm, "m,v"},
    {kCmdMovwm, "w,v,q,v"},
    {kCmdAddwm, "w,w"},
    {kCmdCnvnw, "m,w"},
    {kCmdIfm, "m,v,l"},
    {kCmdIfw, "x"},
    {kCmdWifw, "$"},
    {kCmdIfinkey, "w,n"},
    {kCmdTiminkey, "w,n"},
    {kCmdGoto, "L"},
    {kCmdGosub, "L"},
    // Second shapes: the text named by "$" and a WM register.
    {kCmdWaitw, "v,$"},
    {kCmdWwaitw, "v,$"},
    {kCmdRsset, "$"},
    {kCmdWinddsp, "$"},
    {kCmdKvmenu, "$"},
};

// One of the command's shapes, as choice picks; nullptr when it has none.
inline const char* ShapeOf(std::uint8_t number, std::uint8_t choice) {
  int count = 0;
  for (const OperandShape& s : kShapes) count += s.number == number ? 1 : 0;
  if (count == 0) return nullptr;
  int wanted = choice % count;
  for (const OperandShape& s : kShapes) {
    if (s.number == number && wanted-- == 0) return s.shape;
  }
  return nullptr;
}

// The menu file KVMENU reads: a title, short lines and one of 25 characters.
inline constexpr std::string_view kMenuFile =
    "Title\r\nfirst\r\nsecond\r\n0123456789012345678901234\r\nlast\r\n";

class ProgramWriter {
 public:
  explicit ProgramWriter(InputBytes& in) : in_(in) {}

  std::string Write(const std::vector<const CommandRow*>& rows) {
    std::string source =
        "MEM \"N\"\r\nMEM \"V\"\r\nWMEM \"W\"\r\nWMEM \"X\"\r\n"
        "TIMEM \"S\"\r\nTIMEM \"E\"\r\n"
        "MOVWM \"W,,'Box-3-4-12-1-2-',,\"\r\nMOVWM \"X,,'M.TXT-3-2-1-2-',,\"\r\n"
        "GOTO \"L\"\r\nLABEL \"L\"\r\n";
    const int commands = 1 + in_.Next() % 24;
    for (int i = 0; i < commands && !rows.empty(); ++i) {
      const CommandRow& row = *rows[in_.Next() % rows.size()];
      source += row.keyword;
      if ((row.flags & kWithoutOperand) == 0) {
        const std::size_t room = kMaxSourceLine - std::strlen(row.keyword) - 3;
        source += " \"" + Operand(row.number, room) + "\"";
      }
      source += "\r\n";
    }
    source += "END \"0\"\r\n";
    return source;
  }

 private:
  static constexpr std::array<const char*, 44> kNumbers = {
      "0",    "1",     "2",     "3",     "5",      "7",    "8",     "9",     "10",
      "12",   "13",    "20",    "21",    "22",     "23",   "24",    "25",    "29",
      "31",   "32",    "59",    "60",    "77",     "78",   "79",    "80",    "81",
      "99",   "100",   "250",   "251",   "255",    "256",  "999",   "1000",  "2023",
      "2024", "65535", "65536", "99999", "123456", "H1F_", "hFFFF", "H10000"};
  static constexpr std::array<const char*, 12> kNames = {
      "N", "V", "W", "X", "S", "E", "L", "Q", "n", "NV", "ABCDEFGHIJKLMNOPQRST", ""};
  static constexpr std::string_view kLetters = "CcYMDHIABRE12=;,-_$#' ?&\\";
  static constexpr std::array<const char*, 5> kFiles = {"M.TXT", "M.TXT,2", "m.txt,999", "NONE.TXT",
                                                        "M.TXT,"};
  static constexpr std::array<const char*, 16> kSettings = {
      "B4800", "B19200", "B115200", "B1", "C7", "C8", "C9", "S1",
      "S2",    "PN",     "PE",      "PO", "XH", "XN", "XX", "B9600"};
  static constexpr std::array<const char*, 8> kTexts = {"login:", "ERROR ###", "\\?x#&", "#13_#10_",
                                                        "abc",    "\x88\x9f",  "",       "$W"};

  const char* Number() { return kNumbers[in_.Next() % kNumbers.size()]; }

  // A slot of a command's shape; one time in eight what stands there is
  // one of the loose items instead.
  std::string Slot(char slot) {
    const std::uint8_t pick = in_.Next();
    if (pick % 8 == 0) return Item();
    switch (slot) {
      case 'm':
        return pick % 4 != 0 ? (pick & 0x10 ? "N" : "V") : kNames[pick / 8 % kNames.size()];
      case 'w':
        return pick % 4 != 0 ? (pick & 0x10 ? "W" : "X") : kNames[pick / 8 % kNames.size()];
      case 't':
        return pick % 4 != 0 ? (pick & 0x10 ? "S" : "E") : kNames[pick / 8 % kNames.size()];
      case 'v':
        return pick % 3 == 0 ? Slot('m') : std::string("#") + Number();
      case 'n':
        return Number();
      case 'd':
        return std::to_string(in_.Next() % (pick & 0x10 ? 100 : 8));
      case 'l':
        return std::string(1, kLetters[in_.Next() % kLetters.size()]);
      case 'y': {
        std::string letters;
        for (int i = 0; i < 1 + pick % 6; ++i) letters.push_back("YMDHIX"[in_.Next() % 6]);
        return letters;
      }
      case 'q':
        return std::string("'") + kTexts[in_.Next() % kTexts.size()] + "'";
      case 'x':
        return pick % 2 == 0 ? kTexts[in_.Next() % kTexts.size()] : Garbage(in_.Next() % 12);
      case 's': {
        std::string text;
        for (int i = 0; i < 1 + pick % 5; ++i) {
          if (i > 0) text.push_back(',');
          text += kSettings[in_.Next() % kSettings.size()];
        }
        return pick & 0x80 ? "$" + Slot('w') : text;
      }
      case 'f':
        return kFiles[in_.Next() % kFiles.size()];
      case '$':
        return pick % 2 == 0 ? "$" + Slot('w') : Slot('x');
      case 'L':
        return pick % 4 != 0 ? "L" : kNames[pick / 8 % kNames.size()];
      default:
        return std::string(1, slot);
    }
  }

  // One loose item of an operand.
  std::string Item() {
    const std::uint8_t kind = in_.Next();
    switch (kind % 14) {
      case 0:
      case 1:
        return kNames[in_.Next() % kNames.size()];
      case 2:
        return std::string("#") + Number();
      case 3:
        return Number();
      case 4:
        return std::string(1, kLetters[in_.Next() % kLetters.size()]);
      case 5:
        return std::string("$") + kNames[in_.Next() % kNames.size()];
      case 6:
        return std::string("'") + Garbage(in_.Next() % 8) + "#13_'";
      case 7:
        return kFiles[in_.Next() % kFiles.size()];
      case 8:
        return std::string(in_.Next(), static_cast<char>('A' + kind % 3));
      case 9:
        // A double-byte character (亜, 88h 9Fh), and a lone lead byte.
        return (kind & 0x10) != 0 ? "\x88\x9f" : "\x81";
      case 10:
        return Garbage(1 + in_.Next() % 4);
      case 11:
        return std::string("#") + Number() + "_";
      case 12:
        return "=";
      default:
        return {};
    }
  }

  // Bytes of any value a source line can hold inside its quotes.
  std::string Garbage(int n) {
    std::string bytes;
    for (int i = 0; i < n; ++i) {
      std::uint8_t b = in_.Next();
      if (b == '\r' || b == '"' || b == 0x1A) b = '.';
      bytes.push_back(static_cast<char>(b));
    }
    return bytes;
  }

  // An operand of up to room bytes: the command's shape filled in, cut
  // short now and then, or loose items joined by the separator the input
  // picks, or by nothing.
  std::string Operand(std::uint8_t number, std::size_t room) {
    const std::uint8_t form = in_.Next();
    std::string operand;
    const char* shape = ShapeOf(number, form / 4);
    if (shape != nullptr && form % 4 != 0) {
      const std::size_t cut = form % 16 == 1 ? in_.Next() % std::strlen(shape) : std::strlen(shape);
      for (std::size_t i = 0; i < cut; ++i) operand += Slot(shape[i]);
    } else {
      static constexpr std::array<char, 4> kSeparators = {',', '-', ';', 0};
      const char separator = kSeparators[form / 4 % kSeparators.size()];
      const int items = form / 16 % 8;
      for (int i = 0; i < items; ++i) {
        if (i > 0 && separator != 0) operand.push_back(separator);
        operand += Item();
      }
    }
    // Some operands run to the longest line.
    if ((form & 0xE0) == 0xE0) operand.append(room, 'Z');
    if (operand.size() > room) operand.resize(room);
    return operand;
  }

  InputBytes& in_;
};

}  // namespace kvt::fuzz
