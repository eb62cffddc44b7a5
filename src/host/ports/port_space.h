// The emulated I/O port space of the PC: devices claim port ranges; a read
// of a port nobody claims gives FFh, as on an open ISA bus, and a write to
// one is ignored.
#pragma once

#include <array>
#include <cstdint>

namespace kvt::host {

class PortDevice {
 public:
  virtual ~PortDevice() = default;
  virtual std::uint8_t In(std::uint16_t port) = 0;
  virtual void Out(std::uint16_t port, std::uint8_t value) = 0;
};

class PortSpace {
 public:
  static constexpr int kMaxRanges = 16;

  // Claims ports first..last (inclusive). Returns false when the table is
  // full or the range overlaps one already claimed.
  bool Map(std::uint16_t first, std::uint16_t last, PortDevice& device);
  // Releases every range of the device.
  void Unmap(PortDevice& device);

  std::uint8_t In(std::uint16_t port);
  void Out(std::uint16_t port, std::uint8_t value);

 private:
  struct Range {
    std::uint16_t first = 0, last = 0;
    PortDevice* device = nullptr;
  };
  PortDevice* Find(std::uint16_t port);

  std::array<Range, kMaxRanges> ranges_{};
  int count_ = 0;
};

}  // namespace kvt::host
