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

  PortSpace() = default;
  // The owner table points into the object itself.
  PortSpace(const PortSpace&) = delete;
  PortSpace& operator=(const PortSpace&) = delete;

  // Claims ports first..last (inclusive). Returns false when the table is
  // full or the range overlaps one already claimed.
  bool Map(std::uint16_t first, std::uint16_t last, PortDevice& device);
  // Releases every range of the device.
  void Unmap(PortDevice& device);

  // Every port access of the system comes here, so the owner of each port
  // is two table look-ups away, with no test on the way.
  std::uint8_t In(std::uint16_t port) { return owners_[owner_[port]]->In(port); }
  void Out(std::uint16_t port, std::uint8_t value) { owners_[owner_[port]]->Out(port, value); }

 private:
  struct Range {
    std::uint16_t first = 0, last = 0;
    PortDevice* device = nullptr;
  };
  // What answers for the ports nobody claims.
  struct OpenBus final : PortDevice {
    std::uint8_t In(std::uint16_t) override { return 0xFF; }
    void Out(std::uint16_t, std::uint8_t) override {}
  };
  void RebuildOwners();

  std::array<Range, kMaxRanges> ranges_{};
  int count_ = 0;
  OpenBus open_bus_;
  // owners_[0] is the open bus, owners_[i + 1] the device of range i; each
  // port holds its index into owners_.
  std::array<PortDevice*, kMaxRanges + 1> owners_{&open_bus_};
  std::array<std::uint8_t, 65536> owner_{};
};

}  // namespace kvt::host
