// A DOS name as the user reads it in a notice: the Shift-JIS of the name
// turned into UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace kvt {

// Writes the zero-terminated name (at most the file-name buffer's bytes)
// into out as UTF-8 and returns the bytes written. A name that does not
// convert is copied byte for byte, cut to out; a notice shows what is no
// character as "?".
std::size_t NameForUser(const std::uint8_t* name, std::span<char> out);

}  // namespace kvt
