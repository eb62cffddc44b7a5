/*
 * Turns the bytes the system has put on the fake line into items and answers the new ones. Poll
 * lets Cut append to items_ whatever has become complete, then passes just those additions to the
 * responder. The position next_ carries over between polls, so a block may arrive in pieces.
 * Summary and Received only read items_, and so show the state as of the last Poll.
 */
#include "transfer/upload_peer.h"

#include "transfer/block_check.h"
#include "transfer/transfer_state.h"

namespace kvt::testing {

namespace {

constexpr std::size_t kHeaderBytes = 3;

// Expects SOH or STX. SOH gives 3 + 128 + 1 = 132 bytes with a checksum and 133 with a CRC; STX
// gives 1029 either way.
std::size_t BlockSize(std::uint8_t first, bool checksum) {
  const std::size_t data = first == kStx ? kLongData : kShortData;
  const std::size_t check = first == kSoh && checksum ? 1 : 2;
  return kHeaderBytes + data + check;
}

bool CheckMatches(const std::string& data, const std::uint8_t* check, bool one_byte) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.data());
  const int size = static_cast<int>(data.size());
  if (one_byte) return check[0] == Checksum(bytes, size);
  const std::uint16_t crc = Crc16(bytes, size);
  // The CRC travels high byte first: 0x1234 must arrive as 0x12, 0x34.
  return check[0] == (crc >> 8) && check[1] == (crc & 0xFF);
}

}  // namespace

void UploadPeer::Poll(host::Nanos now) {
  const std::size_t before = items_.size();
  Cut(now);
  for (std::size_t i = before; i < items_.size(); ++i) {
    // The index is the position in items_, so it runs on across polls.
    const std::string reply = responder_(items_[i], i);
    if (!reply.empty()) line_.Arrive(now + reply_delay, reply);
  }
}

void UploadPeer::Cut(host::Nanos now) {
  const std::vector<host::FakeLine::SentByte>& sent = line_.sent();
  while (next_ < sent.size()) {
    PeerItem item;
    item.at = now;
    item.first = sent[next_].byte;
    if (item.first == kSoh || item.first == kStx) {
      const std::size_t size = BlockSize(item.first, checksum_);
      // Leaves next_ and items_ untouched, so the next poll starts again at this same first byte.
      if (sent.size() - next_ < size) return;  // the rest is still on its way
      std::vector<std::uint8_t> block(size);
      for (std::size_t i = 0; i < size; ++i) block[i] = sent[next_ + i].byte;
      item.kind = PeerItem::Kind::kBlock;
      item.number = block[1];
      item.complement = block[2];
      const std::size_t data = item.first == kStx ? kLongData : kShortData;
      item.data.assign(block.begin() + kHeaderBytes, block.begin() + kHeaderBytes + data);
      item.check_ok =
          CheckMatches(item.data, &block[kHeaderBytes + data], item.first == kSoh && checksum_);
      // Skipping the whole block keeps data bytes that equal EOT or CAN from becoming items.
      next_ += size;
    } else {
      item.kind = item.first == kEot   ? PeerItem::Kind::kEot
                  : item.first == kCan ? PeerItem::Kind::kCan
                                       : PeerItem::Kind::kStray;
      ++next_;
    }
    items_.push_back(std::move(item));
  }
}

std::string UploadPeer::Summary() const {
  std::string text;
  for (const PeerItem& item : items_) {
    if (!text.empty()) text += ' ';
    switch (item.kind) {
      case PeerItem::Kind::kBlock:
        // The sum is taken as int, so block 1 needs complement 254; a wrong complement gives X
        // even when the check matches.
        text += (item.check_ok && item.number + item.complement == 255) ? 'B' : 'X';
        text += std::to_string(item.number);
        break;
      case PeerItem::Kind::kEot:
        text += 'E';
        break;
      case PeerItem::Kind::kCan:
        text += 'C';
        break;
      case PeerItem::Kind::kStray:
        text += '?';
        break;
    }
  }
  return text;
}

std::string UploadPeer::Received() const {
  std::string file;
  int expected = 1;
  for (const PeerItem& item : items_) {
    if (item.kind != PeerItem::Kind::kBlock || !item.check_ok) continue;
    // Starting at 1 passes over a leading block 0, and a repeat no longer matches. The mask
    // follows the one-byte number: after 255, expected is 256 and matches 0.
    if (item.number != (expected & 0xFF)) continue;
    file += item.data;
    ++expected;
  }
  return file;
}

UploadPeer::Responder TakeEverything(const std::string& after_header,
                                     const std::string& after_eot) {
  // Captures copies, since the responder outlives the arguments.
  return [after_header, after_eot](const PeerItem& item, std::size_t) -> std::string {
    std::string ack(1, static_cast<char>(kAck));
    switch (item.kind) {
      case PeerItem::Kind::kBlock:
        // A block 0 whose data starts with a zero byte names no file and gets the ACK alone.
        if (item.number == 0 && !item.data.empty() && item.data[0] != 0) {
          return ack + after_header;
        }
        return ack;
      case PeerItem::Kind::kEot:
        return ack + after_eot;
      default:
        return "";
    }
  };
}

}  // namespace kvt::testing
