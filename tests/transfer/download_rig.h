// Test rig of the binary download: the whole system on a fake clock with
// COM1 on a fake line, DOS on POSIX working in a fresh directory one level
// below the drive's root, the test's own directory (so a file written
// beside it would show), and a
// scripted sender on the far side of the line that reacts to what kvt
// sends: it waits for a byte, then sends its bytes, presses a key or
// pauses, step by step. Block builders make the blocks it sends.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "host/absent_parts.h"
#include "host/dos/posix_dos.h"
#include "host/lines/fake_line.h"
#include "host/uart/uart.h"
#include "support/temp_directory.h"
#include "support/working_directory.h"
#include "system/system.h"
#include "tools/observed_dos.h"
#include "transfer/transfer_rig.h"
#include "widgets/dialog_bench.h"

namespace kvt::testing {

// Keys pressed by the sender script or typed before the run; an empty
// keyboard is an ordinary state while a transfer polls it.
class PressedKeys final : public host::KeyboardBios {
 public:
  // Peeks with no key at all before the keyboard gives up: only a loop
  // that never lets the fake clock move reaches it.
  static constexpr long kGiveUpAfter = 50'000'000;

  void Press(std::uint16_t key) { keys_.push_back(key); }
  void Type(std::string_view text) {
    for (char c : text) Press(static_cast<std::uint8_t>(c));
  }
  std::optional<std::uint16_t> PeekKey() override;
  std::uint16_t ReadKey() override;
  std::size_t left() const { return keys_.size(); }

 private:
  std::deque<std::uint16_t> keys_;
  long empty_peeks_ = 0;
};

// The far side of the line: runs its steps in order as the machine polls
// it. A step that waits (a byte from kvt, a pause) holds the later ones.
class SenderPeer final : public host::Device {
 public:
  SenderPeer(host::FakeLine& line, host::FakeClock& clock, PressedKeys& keys)
      : line_(line), clock_(clock), keys_(keys) {}

  // Waits for the byte among those kvt sent since the last one awaited.
  SenderPeer& Await(std::uint8_t byte);
  SenderPeer& Send(std::string bytes);
  SenderPeer& Press(std::uint16_t key);
  SenderPeer& Pause(host::Nanos length);

  void Poll(host::Nanos now) override;
  void AddWaits(host::WaitSet& set) override;
  bool done() const { return next_ == steps_.size(); }

 private:
  struct Step {
    enum class Kind : std::uint8_t { kAwait, kSend, kPress, kPause } kind;
    std::string bytes;
    std::uint16_t key = 0;
    host::Nanos pause = 0;
  };

  host::FakeLine& line_;
  host::FakeClock& clock_;
  PressedKeys& keys_;
  std::vector<Step> steps_;
  std::size_t next_ = 0;
  std::size_t seen_ = 0;  // kvt's bytes looked at
  host::Nanos resume_at_ = -1;
};

struct DownloadRig {
  DownloadRig();
  ~DownloadRig();

  test::TempDirectory top;
  std::string work = MakeWork(top);
  WorkingDirectory cwd{work};
  host::FakeClock clock;
  host::Machine machine{clock};
  host::FakeLine line{clock, false};
  host::Uart uart{machine, line, host::UartModel::k16550A, 0x3F8, 4};
  // The drive's root is the test's own directory: even a name the download
  // failed to cut could not reach outside it.
  host::PosixDos dos{machine, {host::DriveMapping{'C', top.path()}}, {}};
  // What the system calls: set observed.disk_room for a disk that fills up.
  ObservedDos observed{dos};
  host::VideoMemory video;
  PressedKeys keys;
  SpeakerCounter speaker;
  ScreenWatch watch{video};
  SenderPeer peer{line, clock, keys};
  host::GivenUartOpener port_opener{uart};
  host::AbsentParts absent;
  System sys{Host{.clock = clock,
                  .machine = machine,
                  .dos = observed,
                  .video = video,
                  .keyboard = keys,
                  .status = absent.status,
                  .charset = absent.charset,
                  .port_opener = port_opener,
                  .uart = &uart}};

  // The download with the protocol chosen as the script command chooses
  // it, and for XMODEM the file name.
  void Run(std::uint8_t protocol, std::string_view name = {});
  // What kvt sent, as text.
  std::string Sent() const { return line.SentText(); }
  // A file of the working directory, "" when there is none.
  std::string File(const std::string& name) const;
  bool Exists(const std::string& name) const;
  // Every entry of the directory above the working one but the working one.
  std::vector<std::string> Beside() const;
  // Every entry of the working directory.
  std::vector<std::string> Here() const;

 private:
  static std::string MakeWork(const test::TempDirectory& top);
};

// Block builders: the first byte by size (SOH or STX), the number, its
// complement, the data padded with pad to 128 or 1024 bytes, then the
// checksum (kind 1) or the CRC high byte first.
std::string Block(std::uint8_t kind, std::uint8_t number, std::string_view data, char pad = '\x1A');
// Block 0 of YMODEM (128 data bytes, CRC): the fields as given, zero fill.
std::string HeaderBlock(std::string_view fields);
// The bytes of a file as the blocks of the kind, numbered from first.
std::string Blocks(std::uint8_t kind, std::string_view data, std::uint8_t first = 1);
// Distinct bytes of a given length, every value 0 to 255 among them.
std::string Pattern(std::size_t length, std::uint8_t seed = 0);

inline constexpr char kSohChar = '\x01';
inline constexpr char kEotChar = '\x04';
inline constexpr char kAckChar = '\x06';
inline constexpr char kNakChar = '\x15';
inline constexpr char kCanChar = '\x18';

}  // namespace kvt::testing
