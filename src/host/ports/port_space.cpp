#include "host/ports/port_space.h"

namespace kvt::host {

bool PortSpace::Map(std::uint16_t first, std::uint16_t last, PortDevice& device) {
  if (count_ == kMaxRanges || last < first) return false;
  for (int i = 0; i < count_; ++i) {
    if (first <= ranges_[i].last && ranges_[i].first <= last) return false;
  }
  ranges_[count_++] = Range{first, last, &device};
  return true;
}

void PortSpace::Unmap(PortDevice& device) {
  int kept = 0;
  for (int i = 0; i < count_; ++i) {
    if (ranges_[i].device != &device) ranges_[kept++] = ranges_[i];
  }
  count_ = kept;
}

PortDevice* PortSpace::Find(std::uint16_t port) {
  for (int i = 0; i < count_; ++i) {
    if (port >= ranges_[i].first && port <= ranges_[i].last) return ranges_[i].device;
  }
  return nullptr;
}

std::uint8_t PortSpace::In(std::uint16_t port) {
  PortDevice* d = Find(port);
  return d ? d->In(port) : 0xFF;
}

void PortSpace::Out(std::uint16_t port, std::uint8_t value) {
  if (PortDevice* d = Find(port)) d->Out(port, value);
}

}  // namespace kvt::host
