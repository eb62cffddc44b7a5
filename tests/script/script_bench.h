// Test bench of the script engine: the dialog bench's whole system (fake
// clock, fake line with the driver installed, headless screen, scripted
// keyboard) and a program image built command
// by command without the loader.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "script/command_dispatch.h"
#include "script/command_table.h"
#include "script/interpreter.h"
#include "script/program_image.h"
#include "script/received_text.h"
#include "widgets/dialog_bench.h"

namespace kvt::testing {

// The program's received text as it stands, oldest character first.
inline std::string ReceivedString(const ReceivedText& r) {
  return {reinterpret_cast<const char*>(ReceivedChars(r)), r.count};
}

struct ScriptBench : DialogBench {
  using DialogBench::DialogBench;

  // Appends a command by its keyword (upper case) with its operand text;
  // declarations get their register numbers in order. Returns its index.
  int Add(std::string_view keyword, std::string_view operand = {}) {
    const int number = FindKeyword(reinterpret_cast<const std::uint8_t*>(keyword.data()),
                                   static_cast<int>(keyword.size()));
    EXPECT_NE(number, 0) << keyword;
    std::uint8_t sequence = 0;
    LoaderFlags& l = sys.script.loader;
    if (number == kCmdMem) sequence = ++l.mem_count;
    if (number == kCmdWmem) sequence = ++l.wmem_count;
    if (number == kCmdTimem) sequence = ++l.timem_count;
    const int index = sys.script.image.count;
    EXPECT_EQ(AppendCommand(sys.script.image, static_cast<std::uint8_t>(number), sequence,
                            reinterpret_cast<const std::uint8_t*>(operand.data()),
                            static_cast<int>(operand.size())),
              StoreResult::kStored);
    return index;
  }

  // The program starts at its first command, as after a successful load.
  void Start() {
    ResetInterpreter(sys);
    sys.script.error = 0;
    sys.terminal.program_running = 1;
  }

  // Calls the handler of the command at index once, as the interpreter
  // fetches it, in check mode or running. Returns the error field.
  int Call(int index, bool check = false) {
    ScriptState& s = sys.script;
    s.program_counter = static_cast<std::uint16_t>(index);
    s.parse_position = s.image.line_table[index];
    s.current_command = s.image.buffer[s.parse_position];
    s.check_mode = check ? 1 : 0;
    s.error = 0;
    DispatchCommand(sys, s.current_command);
    s.check_mode = 0;
    return s.error;
  }

  // Steps the running program until it ends or max steps have run.
  // Returns the number of steps.
  int RunSteps(int max) {
    int n = 0;
    while (sys.terminal.program_running == 1 && n < max) {
      RunStep(sys);
      ++n;
    }
    return n;
  }

  bool running() const { return sys.terminal.program_running == 1; }

  // The WM register of the number (from 1): its text, and a text put there,
  // the rest of it zero.
  std::string Wm(int number) const {
    return reinterpret_cast<const char*>(sys.script.registers.wm[number - 1].data());
  }
  void SetWm(int number, std::string_view text) {
    auto& wm = sys.script.registers.wm[number - 1];
    wm.fill(0);
    text.copy(reinterpret_cast<char*>(wm.data()), wm.size() - 1);
  }
  // Everything sent so far, once the transmitter has emptied onto the
  // fake line.
  std::string Sent() {
    machine.WaitUntil(clock.Now() + 50 * host::kMilli);
    return line.SentText();
  }
};

}  // namespace kvt::testing
