// The BIOS keyboard buffer: a fixed ring of keys. A double-byte character
// goes in whole or not at all, so its trail is there as soon as its lead
// is read.
#pragma once

#include <array>
#include <cstdint>

#include "host/keyboard/bios_keys.h"

namespace kvt::host {

class KeyQueue {
 public:
  static constexpr int kCapacity = 32;

  bool empty() const { return count_ == 0; }
  int size() const { return count_; }
  int room() const { return kCapacity - count_; }
  std::uint16_t front() const { return keys_[head_]; }

  // Returns false, and queues nothing, when the stroke does not fit.
  bool Push(const bios::KeyStroke& stroke) {
    if (stroke.count > room()) return false;
    for (int i = 0; i < stroke.count; ++i) {
      keys_[(head_ + count_) % kCapacity] = stroke.keys[i];
      ++count_;
    }
    return true;
  }
  // The front key; the queue must not be empty.
  std::uint16_t Pop() {
    std::uint16_t key = keys_[head_];
    head_ = (head_ + 1) % kCapacity;
    --count_;
    return key;
  }

 private:
  std::array<std::uint16_t, kCapacity> keys_{};
  int head_ = 0;
  int count_ = 0;
};

}  // namespace kvt::host
