// The notice of a save that failed: "NAME not saved: REASON", the file as
// the user named it and the host's words for what went wrong, standing on
// the status line (or over row 25) until the next key. The old file is
// still there when it shows: saves replace a file only once it is whole.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kvt {

struct System;

struct SaveNotice {
  static constexpr std::size_t kTextSize = 256;
  // The notice as shown, UTF-8.
  std::array<char, kTextSize> text{};
  std::size_t text_size = 0;

  std::string_view Text() const { return {text.data(), text_size}; }
};

// Shows the notice for the file (a zero-terminated Shift-JIS name) and the
// reason, and returns its text; what does not fit is left off. Changes
// nothing else.
SaveNotice ShowSaveFailure(System& sys, const std::uint8_t* name, std::string_view reason);

}  // namespace kvt
