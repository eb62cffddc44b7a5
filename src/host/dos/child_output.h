// Where the text of a child program goes when kvt has no terminal to give
// it: the terminal window, through the system's output engine.
#pragma once

#include <cstdint>
#include <span>

namespace kvt::host {

class ChildOutput {
 public:
  virtual ~ChildOutput() = default;
  // Bytes as the screen takes them: Shift-JIS text, lines ended by CR LF.
  virtual void Write(std::span<const std::uint8_t> bytes) = 0;
};

}  // namespace kvt::host
