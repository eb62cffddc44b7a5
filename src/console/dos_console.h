// The console side of DOS character input and output (functions 08h and
// 09h): keys come straight from the keyboard BIOS, characters go through the
// terminal output engine to the screen. A child program that has no
// terminal of its own writes through the same engine.
#pragma once

#include <cstdint>
#include <span>

#include "host/dos/child_output.h"

namespace kvt {

struct System;

// Waits for a key (08h). An extended key reads as 0, then its scan code on
// the next call, as DOS gives it.
std::uint8_t DosReadKeyNoEcho(System& sys);
// Shows the text up to its first "$" (09h).
void DosPrintDollarText(System& sys, std::span<const std::uint8_t> text);

// A child's output on the terminal window.
class TerminalChildOutput final : public host::ChildOutput {
 public:
  explicit TerminalChildOutput(System& sys) : sys_(sys) {}
  void Write(std::span<const std::uint8_t> bytes) override;

 private:
  System& sys_;
};

}  // namespace kvt
