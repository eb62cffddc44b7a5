// The console side of DOS character input and output (functions 08h and
// 09h): keys come straight from the keyboard BIOS, characters go through the
// terminal output engine to the screen.
#pragma once

#include <cstdint>

#include "host/dos/dos_services.h"

namespace kvt {

struct System;

class ConsoleDosConsole final : public host::DosConsole {
 public:
  explicit ConsoleDosConsole(System& sys) : sys_(sys) {}
  // Waits for a key. An extended key reads as 0, then its scan code on the
  // next call, as DOS gives it.
  std::uint8_t ReadKeyNoEcho() override;
  void WriteChar(std::uint8_t c) override;

 private:
  System& sys_;
  std::uint8_t pending_scan_ = 0;
};

}  // namespace kvt
