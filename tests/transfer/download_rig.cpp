/*
 * Plays a scripted sender against the download code on a fake serial line, and builds the blocks
 * such a sender sends. A test queues steps on the peer first and then calls Run; during the
 * download Poll carries the steps out in order, held up only by a byte kvt has not sent yet or by
 * a pause. AddWaits tells the machine when the script can go on. Afterwards the test reads the
 * outcome, the bytes sent and the files in the work folder.
 */
#include "transfer/download_rig.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "serial/driver_setup.h"
#include "serial/uart_driver.h"
#include "transfer/binary_download.h"
#include "transfer/block_check.h"
#include "transfer/transfer_state.h"
#include "widgets/screen_save.h"

namespace kvt::testing {

// Counts empty peeks in a row and throws past the limit, so a download that waits for ever fails
// its test instead of hanging it.
std::optional<std::uint16_t> PressedKeys::PeekKey() {
  if (!keys_.empty()) {
    empty_peeks_ = 0;
    return keys_.front();
  }
  if (++empty_peeks_ > kGiveUpAfter) throw std::runtime_error("the keyboard was polled for ever");
  return std::nullopt;
}

std::uint16_t PressedKeys::ReadKey() {
  // Returns 0 at once when no key is waiting; it never blocks.
  if (keys_.empty()) return 0;
  const std::uint16_t key = keys_.front();
  keys_.pop_front();
  return key;
}

SenderPeer& SenderPeer::Await(std::uint8_t byte) {
  steps_.push_back(Step{.kind = Step::Kind::kAwait, .bytes = std::string(1, char(byte))});
  return *this;
}

SenderPeer& SenderPeer::Send(std::string bytes) {
  steps_.push_back(Step{.kind = Step::Kind::kSend, .bytes = std::move(bytes)});
  return *this;
}

SenderPeer& SenderPeer::Press(std::uint16_t key) {
  steps_.push_back(Step{.kind = Step::Kind::kPress, .bytes = {}, .key = key});
  return *this;
}

SenderPeer& SenderPeer::Pause(host::Nanos length) {
  steps_.push_back(Step{.kind = Step::Kind::kPause, .bytes = {}, .key = 0, .pause = length});
  return *this;
}

// Runs as many steps as it can in one call. An unmet await or pause returns without advancing
// next_, so the same step is tried again on the next call.
void SenderPeer::Poll(host::Nanos now) {
  const std::vector<host::FakeLine::SentByte>& sent = line_.sent();
  while (next_ < steps_.size()) {
    Step& step = steps_[next_];
    switch (step.kind) {
      case Step::Kind::kAwait: {
        const auto from = sent.begin() + static_cast<std::ptrdiff_t>(seen_);
        const auto hit = std::find_if(from, sent.end(), [&](const host::FakeLine::SentByte& s) {
          return s.byte == static_cast<std::uint8_t>(step.bytes[0]);
        });
        if (hit == sent.end()) {
          // These bytes have been searched; skipping them also keeps AddWaits from asking for
          // another turn until something new is sent.
          seen_ = sent.size();
          return;
        }
        // Goes past the match, so one byte never satisfies two awaits: with C, ACK, C sent,
        // awaiting the same three moves seen_ to 1, 2 and 3.
        seen_ = static_cast<std::size_t>(hit - sent.begin()) + 1;
        break;
      }
      case Step::Kind::kSend:
        line_.Arrive(now, step.bytes);
        break;
      case Step::Kind::kPress:
        keys_.Press(step.key);
        break;
      case Step::Kind::kPause:
        // A negative resume_at_ means that the pause has not begun; its length counts from the
        // first poll that reaches it.
        if (resume_at_ < 0) resume_at_ = now + step.pause;
        if (clock_.Peek() < resume_at_) return;
        resume_at_ = -1;
        break;
    }
    ++next_;
  }
}

void SenderPeer::AddWaits(host::WaitSet& set) {
  if (done()) return;
  switch (steps_[next_].kind) {
    case Step::Kind::kAwait:
      // Time 0 is already past, which asks for a turn at once. With nothing new sent no wait is
      // added, and kvt's own timeouts can run.
      if (line_.sent().size() > seen_) set.WakeAt(0);
      break;
    case Step::Kind::kPause:
      set.WakeAt(resume_at_ < 0 ? 0 : resume_at_);
      break;
    default:
      set.WakeAt(0);
      break;
  }
}

std::string DownloadRig::MakeWork(const test::TempDirectory& top) {
  std::string work = top / "work";
  std::filesystem::create_directory(work);
  return work;
}

DownloadRig::DownloadRig() {
  EXPECT_TRUE(machine.ports().Map(0x42, 0x43, speaker));
  EXPECT_TRUE(machine.ports().Map(0x61, 0x61, speaker));
  EXPECT_TRUE(machine.Attach(watch));
  EXPECT_TRUE(machine.Attach(peer));
  StartDriver(sys);
  sys.console.active_window = sys.console.terminal_window;
}

DownloadRig::~DownloadRig() {
  machine.Detach(peer);
  machine.Detach(watch);
}

void DownloadRig::Run(std::uint8_t protocol, std::string_view name) {
  ChooseProtocol(sys.transfer, protocol);
  CurrentFileName& record = sys.platform.current_file_name;
  // Clears what an earlier run left behind. The name must fit the record, as the copy is not
  // bounded.
  record.name.fill(0);
  std::copy(name.begin(), name.end(), record.name.begin());
  record.length = static_cast<std::uint8_t>(name.size());
  SaveScreen(sys);
  RunBinaryDownload(sys);
  // Back in the terminal loop, the transmitter is kicked each turn: what
  // the download queued last goes out.
  for (int i = 0; i < 100 && sys.serial.transmit_ring.count != 0; ++i) {
    KickTransmitter(sys);
    machine.Idle();
  }
  for (int i = 0; i < 10; ++i) machine.Idle();
}

// A missing file reads as an empty string; Exists tells the two apart.
std::string DownloadRig::File(const std::string& name) const {
  std::ifstream in(work + "/" + name, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool DownloadRig::Exists(const std::string& name) const {
  return std::filesystem::exists(work + "/" + name);
}

std::vector<std::string> DownloadRig::Beside() const {
  std::vector<std::string> names = test::Entries(top.path());
  std::erase(names, "work");
  return names;
}

std::vector<std::string> DownloadRig::Here() const {
  return test::Entries(work);
}

// Data longer than the block is cut, shorter data is filled with pad. Number 1 is followed by its
// complement FEh.
std::string Block(std::uint8_t kind, std::uint8_t number, std::string_view data, char pad) {
  TransferState t;
  t.protocol = kind;
  const int size = BlockDataBytes(kind);
  t.block_buffer[0] = kind == kKind1k ? kStx : kSoh;
  t.block_buffer[1] = number;
  t.block_buffer[2] = static_cast<std::uint8_t>(0xFF - number);
  for (std::size_t i = 0; i < static_cast<std::size_t>(size); ++i) {
    t.block_buffer[kBlockDataOffset + i] =
        static_cast<std::uint8_t>(i < data.size() ? data[i] : pad);
  }
  WriteBlockCheck(t);
  return std::string(t.block_buffer.begin(), t.block_buffer.begin() + WholeBlockSize(kind));
}

// Empty fields give the all-NUL block that ends a batch; 128 characters leave no room for the NUL
// after the name.
std::string HeaderBlock(std::string_view fields) {
  return Block(kKindCrc, 0, fields, '\0');
}

std::string Blocks(std::uint8_t kind, std::string_view data, std::uint8_t first) {
  const std::size_t size = static_cast<std::size_t>(BlockDataBytes(kind));
  std::string out;
  std::uint8_t number = first;
  for (std::size_t at = 0; at < data.size(); at += size) {
    // The number is one byte and wraps from 255 to 0.
    out += Block(kind, number++, data.substr(at, size));
  }
  return out;
}

std::string Pattern(std::size_t length, std::uint8_t seed) {
  std::string out(length, '\0');
  for (std::size_t i = 0; i < length; ++i) {
    // Without i / 256 the pattern would repeat every 256 bytes and a misplaced block could go
    // unnoticed. With seed 3, byte 0 is 3 and byte 256 is 4.
    out[i] = static_cast<char>((i * 7 + i / 256 + seed) & 0xFF);
  }
  return out;
}

}  // namespace kvt::testing
