/*
 * Serves reads and writes from one bounded queue: Write copies in what fits, Read copies out in
 * the order written, and neither waits.
 */
#include "host/lines/loopback_line.h"

#include <algorithm>
#include <cstring>

namespace kvt::host {

std::size_t LoopbackLine::Read(std::span<std::uint8_t> buffer) {
  std::size_t total = 0;
  while (total < buffer.size() && !held_.empty()) {
    // One run may hold only part of the bytes, so the loop asks again after each Consume.
    std::span<const std::uint8_t> run = held_.Readable();
    std::size_t n = std::min(run.size(), buffer.size() - total);
    std::memcpy(buffer.data() + total, run.data(), n);
    held_.Consume(n);
    total += n;
  }
  return total;
}

std::size_t LoopbackLine::Write(std::span<const std::uint8_t> data) {
  std::size_t total = 0;
  while (total < data.size() && !held_.full()) {
    std::span<std::uint8_t> space = held_.Writable();
    std::size_t n = std::min(space.size(), data.size() - total);
    std::memcpy(space.data(), data.data() + total, n);
    held_.Commit(n);
    total += n;
  }
  return total;
}

}  // namespace kvt::host
