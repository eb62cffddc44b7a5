// The receiving side of a binary upload on the fake line: a device the
// machine looks at whenever it polls, which reads what the system sent,
// cuts it into blocks (by their first byte: SOH and a 128-byte data area,
// STX and a 1024-byte one, each with its number, complement and check),
// lone EOT and CAN bytes and stray bytes, and answers each with what the
// test's responder returns, a little later on the fake clock.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "host/lines/fake_line.h"
#include "host/machine/machine.h"

namespace kvt::testing {

struct PeerItem {
  enum class Kind { kBlock, kEot, kCan, kStray };
  Kind kind = Kind::kStray;
  host::Nanos at = 0;      // when its last byte was on the line
  std::uint8_t first = 0;  // SOH or STX for a block, else the byte
  std::uint8_t number = 0;
  std::uint8_t complement = 0;
  std::string data;       // the data area of a block
  bool check_ok = false;  // the block's checksum or CRC matches its data
};

class UploadPeer final : public host::Device {
 public:
  // The bytes to answer the item with (none: silence); index counts the
  // items of every kind from 0.
  using Responder = std::function<std::string(const PeerItem& item, std::size_t index)>;

  // checksum: 128-byte blocks end in a one-byte checksum, else a CRC.
  UploadPeer(host::FakeLine& line, bool checksum, Responder responder)
      : line_(line), checksum_(checksum), responder_(std::move(responder)) {}

  void Poll(host::Nanos now) override;
  void AddWaits(host::WaitSet&) override {}

  // Bytes the receiver sends by itself at a moment of the fake clock (its
  // start character, noise).
  void SendAt(host::Nanos at, const std::string& bytes) { line_.Arrive(at, bytes); }

  const std::vector<PeerItem>& items() const { return items_; }
  // The items as a short text: "B<number>" for a good block, "X<number>"
  // for a block that fails its check, "E" for EOT, "C" for CAN, "?" for a
  // stray byte; separated by blanks.
  std::string Summary() const;
  // The data areas of the good blocks numbered from 1, each number once,
  // in order: the file as a receiver keeps it, with the last block's fill.
  std::string Received() const;
  // How long after sending an item the answer arrives.
  host::Nanos reply_delay = host::kMilli;

 private:
  void Cut(host::Nanos now);

  host::FakeLine& line_;
  bool checksum_;
  Responder responder_;
  std::size_t next_ = 0;  // the first sent byte not yet cut
  std::vector<PeerItem> items_;
};

// Answers in the manner of a receiver that takes every block: ACK, and
// after a YMODEM block 0 that names a file also after_header (its request
// for the data), after an EOT also after_eot (a YMODEM receiver's request
// for the next block 0).
UploadPeer::Responder TakeEverything(const std::string& after_header = "C",
                                     const std::string& after_eot = "");

}  // namespace kvt::testing
