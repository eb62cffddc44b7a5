// The console side of the text sink through which the platform layer shows
// its error texts: the cursor is set and the text printed through the
// terminal output engine, so its colour sequences take effect.
#pragma once

#include <cstdint>

#include "platform/platform_state.h"

namespace kvt {

struct System;

class ConsoleTextSink final : public TextSink {
 public:
  explicit ConsoleTextSink(System& sys) : sys_(sys) {}
  void SetCursor(int row, int column) override;
  void PrintString(const std::uint8_t* text) override;

 private:
  System& sys_;
};

}  // namespace kvt
