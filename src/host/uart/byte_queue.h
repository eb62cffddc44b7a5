// A first-in first-out queue of bytes with a capacity fixed at construction:
// the host-side input and output buffers between the emulated UART and its
// line. The storage is allocated once; pushing and popping never allocate,
// and the contiguous spans let a line read or write many bytes per call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace kvt::host {

class ByteQueue {
 public:
  // The capacity is rounded up to a power of two.
  explicit ByteQueue(std::size_t capacity);

  std::size_t size() const { return tail_ - head_; }
  std::size_t capacity() const { return mask_ + 1; }
  std::size_t room() const { return capacity() - size(); }
  bool empty() const { return head_ == tail_; }
  bool full() const { return size() == capacity(); }

  // Push needs room; Pop and Front need a byte.
  void Push(std::uint8_t b) { data_[tail_++ & mask_] = b; }
  std::uint8_t Pop() { return data_[head_++ & mask_]; }
  std::uint8_t Front() const { return data_[head_ & mask_]; }
  void Clear() { head_ = tail_ = 0; }

  // The longest run of queued bytes that lies in one piece, oldest first;
  // Consume(n) removes n of them.
  std::span<const std::uint8_t> Readable() const;
  void Consume(std::size_t n) { head_ += n; }
  // The longest run of free space in one piece; Commit(n) queues the first
  // n bytes written there.
  std::span<std::uint8_t> Writable();
  void Commit(std::size_t n) { tail_ += n; }

 private:
  std::size_t mask_;
  std::unique_ptr<std::uint8_t[]> data_;
  // Free-running positions; their difference is the size.
  std::size_t head_ = 0;
  std::size_t tail_ = 0;
};

}  // namespace kvt::host
