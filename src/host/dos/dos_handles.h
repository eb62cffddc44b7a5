// The DOS handle table: small handle numbers in front of host descriptors.
// Handles 0 to 4 belong to the standard devices and are never given out;
// files get 5 and up. Each entry also keeps a file time set through the
// handle, to be put back when the file is closed (a later write would
// otherwise move it).
#pragma once

#include <array>
#include <cstdint>

#include "host/dos/dos_services.h"

namespace kvt::host {

struct DosHandle {
  int fd = -1;
  bool stamp_pending = false;
  FileStamp stamp;
};

class DosHandles {
 public:
  static constexpr int kHandleCount = 32;
  static constexpr int kFirstFileHandle = 5;

  // Returns the new handle, or 0 when the table is full.
  std::uint16_t Add(int fd) {
    for (int h = kFirstFileHandle; h < kHandleCount; ++h) {
      if (entries_[h].fd < 0) {
        entries_[h] = DosHandle{fd, false, {}};
        return static_cast<std::uint16_t>(h);
      }
    }
    return 0;
  }
  bool Full() const {
    for (int h = kFirstFileHandle; h < kHandleCount; ++h) {
      if (entries_[h].fd < 0) return false;
    }
    return true;
  }
  // The entry of an open file handle, or nullptr.
  DosHandle* Find(std::uint16_t handle) {
    if (handle < kFirstFileHandle || handle >= kHandleCount) return nullptr;
    DosHandle& entry = entries_[handle];
    return entry.fd >= 0 ? &entry : nullptr;
  }
  void Remove(std::uint16_t handle) { entries_[handle] = DosHandle{}; }

 private:
  std::array<DosHandle, kHandleCount> entries_{};
};

}  // namespace kvt::host
