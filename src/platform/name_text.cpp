/*
 * Measures the name, converts it through a codec made for this call, and falls back to the raw
 * bytes when the codec's count is negative.
 */
#include "platform/name_text.h"

#include <algorithm>
#include <array>

#include "host/dos/name_codec.h"
#include "platform/platform_state.h"

namespace kvt {

std::size_t NameForUser(const std::uint8_t* name, std::span<char> out) {
  // Without a zero among the first 58 bytes, the scan stops there and length is 58.
  std::size_t length = 0;
  while (length < static_cast<std::size_t>(kFileNameBufferSize) && name[length] != 0) ++length;
  host::NameCodec codec;
  const int n = codec.ToHost(std::span(name, length), out);
  if (n >= 0) return static_cast<std::size_t>(n);
  const std::size_t kept = std::min(length, out.size());
  std::copy_n(reinterpret_cast<const char*>(name), kept, out.data());
  return kept;
}

}  // namespace kvt
