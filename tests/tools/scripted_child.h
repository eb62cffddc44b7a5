// The child of the execute call as a test plays it: every call is recorded
// (the program, its command tail, the text the host is asked to hold the
// child's terminal with, and the line as the child found it) and answered
// with a return code or a DOS error. The test may print for the child and
// run a step of its own while the child runs, such as serving the machine
// for some seconds as the host's idle loop does while it waits for one.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "host/lines/fake_line.h"
#include "tools/observed_dos.h"

namespace kvt::testing {

struct ChildCall {
  std::string program;
  std::string tail;       // the whole DOS tail: length byte, text, CR
  std::string hold_text;  // empty: nothing is to follow the child
  bool line_released = false;
  bool dtr = false;
  int releases = 0;  // of the line, when the child started
  int reacquires = 0;
};

inline std::string Bytes(std::span<const std::uint8_t> bytes) {
  return {bytes.begin(), bytes.end()};
}

class ScriptedChild {
 public:
  ScriptedChild(ObservedDos& dos, host::FakeLine& line) : dos_(dos) {
    dos_.on_exec = [this, &line](host::DosName program, std::span<const std::uint8_t> tail,
                                 host::ChildOutput& output,
                                 host::ChildHold& hold) -> host::DosResult<std::uint16_t> {
      calls.push_back(ChildCall{.program = Bytes(program),
                                .tail = Bytes(tail),
                                .hold_text = Bytes(hold.text),
                                .line_released = line.Released(),
                                .dtr = line.dtr(),
                                .releases = line.releases(),
                                .reacquires = line.reacquires()});
      if (dos_error != host::kDosOk) return {dos_error, 0};
      output.Write(std::span(reinterpret_cast<const std::uint8_t*>(prints.data()), prints.size()));
      if (while_running) while_running();
      hold.held = holds && !hold.text.empty();
      return {host::kDosOk, return_code};
    };
  }
  ~ScriptedChild() { dos_.on_exec = nullptr; }
  ScriptedChild(const ScriptedChild&) = delete;
  ScriptedChild& operator=(const ScriptedChild&) = delete;

  std::vector<ChildCall> calls;
  // Not kDosOk: the call fails with this code and nothing runs.
  std::uint16_t dos_error = host::kDosOk;
  std::uint16_t return_code = 0;
  // The child had a terminal of its own: the host asks the question there
  // and takes the key itself.
  bool holds = false;
  // What the child writes.
  std::string prints;
  std::function<void()> while_running;

 private:
  ObservedDos& dos_;
};

// The DOS tail of a command line: its length, the text, CR.
inline std::string DosTail(const std::string& text) {
  return static_cast<char>(text.size()) + text + '\r';
}
inline const std::string kEmptyTail("\0\r", 2);
inline const std::string kPressKeyText = "\r\nPlease push some keys that return to KVT900ZX";

}  // namespace kvt::testing
