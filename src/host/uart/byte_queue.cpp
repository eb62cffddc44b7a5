/*
 * Turns free-running positions into spans that stop at the end of the storage, so wrapped contents
 * take two calls.
 */
#include "host/uart/byte_queue.h"

#include <bit>

namespace kvt::host {

ByteQueue::ByteQueue(std::size_t capacity)
    : mask_(std::bit_ceil(capacity < 2 ? std::size_t{2} : capacity) - 1),
      data_(std::make_unique<std::uint8_t[]>(mask_ + 1)) {}

std::span<const std::uint8_t> ByteQueue::Readable() const {
  std::size_t start = head_ & mask_;
  // Capacity 8, head 6, size 5: the run is 2, and the other 3 follow after Consume(2).
  std::size_t run = capacity() - start;
  if (run > size()) run = size();
  return {data_.get() + start, run};
}

std::span<std::uint8_t> ByteQueue::Writable() {
  std::size_t start = tail_ & mask_;
  std::size_t run = capacity() - start;
  if (run > room()) run = room();
  return {data_.get() + start, run};
}

}  // namespace kvt::host
