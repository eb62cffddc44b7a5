/*
 * Keeps the claimed ranges as a packed list and derives the per-port owner table from it again
 * after each change, so accesses need no search.
 */
#include "host/ports/port_space.h"

namespace kvt::host {

bool PortSpace::Map(std::uint16_t first, std::uint16_t last, PortDevice& device) {
  if (count_ == kMaxRanges || last < first) return false;
  for (int i = 0; i < count_; ++i) {
    if (first <= ranges_[i].last && ranges_[i].first <= last) return false;
  }
  ranges_[count_++] = Range{first, last, &device};
  RebuildOwners();
  return true;
}

void PortSpace::Unmap(PortDevice& device) {
  int kept = 0;
  for (int i = 0; i < count_; ++i) {
    if (ranges_[i].device != &device) ranges_[kept++] = ranges_[i];
  }
  count_ = kept;
  RebuildOwners();
}

void PortSpace::RebuildOwners() {
  owner_.fill(0);
  for (int i = 0; i < count_; ++i) {
    owners_[static_cast<std::size_t>(i) + 1] = ranges_[i].device;
    // The counter is wider than 16 bits: for a range ending at FFFFh, a 16-bit one would wrap to 0
    // and never finish.
    for (unsigned port = ranges_[i].first; port <= ranges_[i].last; ++port) {
      owner_[port] = static_cast<std::uint8_t>(i + 1);
    }
  }
}

}  // namespace kvt::host
