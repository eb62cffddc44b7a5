// A tty device line handed to another program while a child runs: kvt's
// line on a pty slave opened by its path, the test holding the master as
// the far side and opening the slave again as the other program.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/lines/line_test_support.h"
#include "host/lines/loopback_line.h"
#include "host/lines/pty_line.h"
#include "host/lines/pty_pair.h"
#include "host/lines/recording_control.h"
#include "host/lines/tty_line.h"
#include "host/lines/tty_open.h"
#include "support/temp_directory.h"

namespace kvt::host {
namespace {

using testing::Flow;
using testing::kNoLockDirs;
using testing::OpenOrFail;
using testing::Pattern;
using testing::PtyPair;
using testing::Pump;
using testing::RecordingControl;

// What a refused open of a device this test process holds says.
std::string HeldByThisProcess() {
  std::ifstream comm("/proc/self/comm");
  std::string name;
  std::getline(comm, name);
  return "device is in use by " + name + " (pid " + std::to_string(getpid()) + ")";
}

bool Readable(int fd, int timeout_ms = 5000) {
  pollfd ready{fd, POLLIN, 0};
  return poll(&ready, 1, timeout_ms) == 1;
}

// What arrives on fd within a moment, up to size bytes.
std::string ReadSome(int fd, std::size_t size) {
  std::string text;
  char buffer[256];
  while (text.size() < size && Readable(fd)) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

// A pty pair whose slave is raw from the start: the attributes a released
// line gives back then echo nothing the far side sends meanwhile, as a
// device nobody holds open would not.
PtyPair RawPty() {
  PtyPair pty = PtyPair::Make();
  termios raw = pty.Attributes();
  cfmakeraw(&raw);
  if (pty.master.valid()) tcsetattr(pty.master.get(), TCSANOW, &raw);
  return pty;
}

std::size_t Entries(const char* dir) {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++n;
  return n;
}

TEST(TtyRelease, TheReleasedDeviceOpensForAnotherProgramWhichThenHoldsItAgainstKvt) {
  PtyPair pty = PtyPair::Make();
  ASSERT_TRUE(pty.master.valid());
  std::unique_ptr<Line> line = OpenOrFail(pty.slave_path);
  ASSERT_TRUE(line);

  OpenResult refused = TtyLine::Open(pty.slave_path, std::make_unique<TtyControl>(), kNoLockDirs);
  EXPECT_FALSE(refused.line);
  EXPECT_EQ(refused.error, pty.slave_path + ": " + HeldByThisProcess());

  line->Release();
  EXPECT_TRUE(line->Released());
  EXPECT_FALSE(line->Closed());
  OpenResult other = TtyLine::Open(pty.slave_path, std::make_unique<TtyControl>(), kNoLockDirs);
  ASSERT_TRUE(other.line) << other.error;
  const std::uint8_t hello[] = {'h', 'i'};
  ASSERT_EQ(other.line->Write(hello), 2u);
  EXPECT_EQ(ReadSome(pty.master.get(), 2), "hi");

  // The other program still holds the device: kvt cannot have it back,
  // and says why where the line-closed notice shows it.
  EXPECT_FALSE(line->Reacquire());
  EXPECT_TRUE(line->Closed());
  EXPECT_FALSE(line->Released());
  const std::string reason = "cannot reopen " + pty.slave_path + ": " + HeldByThisProcess();
  EXPECT_EQ(line->ClosedReason(), reason);
  EXPECT_EQ(line->WaitFd(), -1);
  EXPECT_EQ(line->ReadWaitFd(), -1);

  // The attempt took nothing from the holder, which carries on.
  ASSERT_EQ(other.line->Write(hello), 2u);
  EXPECT_EQ(ReadSome(pty.master.get(), 2), "hi");
  // And the line stays closed once the device is free again.
  other.line.reset();
  EXPECT_FALSE(line->Reacquire());
  EXPECT_EQ(line->ClosedReason(), reason);
}

TEST(TtyRelease, WhileReleasedTheLineIsQuietHasNothingToWaitOnAndIsNotClosed) {
  PtyPair pty = RawPty();
  ASSERT_TRUE(pty.master.valid());
  std::unique_ptr<Line> line = OpenOrFail(pty.slave_path);
  ASSERT_TRUE(line);
  line->Release();
  line->Release();  // a second release changes nothing
  ASSERT_EQ(::write(pty.master.get(), "late", 4), 4);

  std::uint8_t buffer[16];
  EXPECT_EQ(line->Read(buffer), 0u);
  const std::uint8_t data[] = {1, 2, 3};
  EXPECT_EQ(line->Write(data), 0u);
  EXPECT_EQ(line->WaitFd(), -1);
  EXPECT_EQ(line->ReadWaitFd(), -1);
  EXPECT_EQ(line->InputFd(), -1);
  EXPECT_EQ(line->WakeAt(), kNoDeadline);
  EXPECT_EQ(line->Untaken(), 0u);
  EXPECT_FALSE(line->PeerAbsent());
  const ModemStatus status = line->GetModemStatus();
  EXPECT_FALSE(status.cts || status.dsr || status.dcd || status.ri);
  EXPECT_TRUE(line->Released());
  EXPECT_FALSE(line->Closed());
  EXPECT_EQ(line->ClosedReason(), "");
  // Nothing reached the far side either.
  int queued = -1;
  ASSERT_EQ(ioctl(pty.master.get(), FIONREAD, &queued), 0);
  EXPECT_EQ(queued, 0);
}

TEST(TtyRelease, TheReacquiredLineCarriesBytesBothWaysWithTheFormatItHad) {
  PtyPair pty = PtyPair::Make();
  ASSERT_TRUE(pty.master.valid());
  termios cooked = pty.Attributes();
  cooked.c_lflag |= ICANON | ECHO | ISIG;
  cooked.c_oflag |= OPOST | ONLCR;
  cfsetspeed(&cooked, B2400);
  ASSERT_EQ(tcsetattr(pty.master.get(), TCSANOW, &cooked), 0);

  std::unique_ptr<Line> line = OpenOrFail(pty.slave_path);
  ASSERT_TRUE(line);
  line->SetFormat(
      LineFormat{.baud = 19200, .data_bits = 8, .parity = Parity::kOdd, .stop_bits = 2});
  // Bytes read ahead and not yet taken when the line is given up are not
  // kept for after the child.
  ASSERT_EQ(::write(pty.master.get(), "stale", 5), 5);
  ASSERT_TRUE(Readable(line->ReadWaitFd()));
  line->Release();

  // The device is given back with its own attributes; the program that
  // had it leaves others behind.
  termios shown = pty.Attributes();
  EXPECT_EQ(shown.c_lflag, cooked.c_lflag);
  EXPECT_EQ(cfgetospeed(&shown), static_cast<speed_t>(B2400));
  termios left = cooked;
  cfsetspeed(&left, B300);
  ASSERT_EQ(tcsetattr(pty.master.get(), TCSANOW, &left), 0);

  ASSERT_TRUE(line->Reacquire()) << line->ClosedReason();
  EXPECT_FALSE(line->Released());
  EXPECT_FALSE(line->Closed());
  shown = pty.Attributes();
  EXPECT_EQ(shown.c_lflag & (ICANON | ECHO | ISIG), 0u);
  EXPECT_EQ(shown.c_oflag & OPOST, 0u);
  EXPECT_EQ(cfgetospeed(&shown), static_cast<speed_t>(B19200));
  EXPECT_NE(shown.c_cflag & CSTOPB, 0u);
  EXPECT_NE(shown.c_cflag & PARODD, 0u);

  // Held for kvt alone again.
  OpenResult refused = TtyLine::Open(pty.slave_path, std::make_unique<TtyControl>(), kNoLockDirs);
  EXPECT_FALSE(refused.line);
  EXPECT_EQ(refused.error, pty.slave_path + ": " + HeldByThisProcess());

  constexpr std::size_t kSize = std::size_t{64} << 10;
  Flow to_peer(Pattern(kSize, 1), kSize);
  Flow from_peer(Pattern(kSize, 2), kSize);
  const testing::PumpOutcome outcome = Pump(*line, to_peer, pty.master.get(), &from_peer);
  EXPECT_FALSE(outcome.stuck);
  EXPECT_FALSE(outcome.line_closed);
  EXPECT_EQ(testing::Difference(from_peer.out, to_peer.in), "");
  EXPECT_EQ(testing::Difference(to_peer.out, from_peer.in), "");

  // At the end the device gets the attributes it had before kvt first
  // opened it, not those the other program left.
  line.reset();
  shown = pty.Attributes();
  EXPECT_EQ(shown.c_lflag, cooked.c_lflag);
  EXPECT_EQ(cfgetospeed(&shown), static_cast<speed_t>(B2400));
}

// A port with a wire (a recorder plays its modem lines): DTR and RTS are
// dropped and a break ended when the device is given up, and what the
// system set last, before or during the release, is put back afterwards.
TEST(TtyRelease, ModemControlAndBreakAreDroppedAtReleaseAndPutBackAtReacquire) {
  using Modem = std::optional<std::pair<bool, bool>>;  // DTR, RTS
  struct Row {
    const char* name;
    std::optional<int> wire_bits = std::nullopt;  // none: the pty's own, which has no wire
    Modem modem_before = std::nullopt;
    bool break_before = false;
    Modem modem_while = std::nullopt;
    std::optional<bool> break_while = std::nullopt;
    std::vector<std::string> at_release = {};
    std::vector<std::string> at_reacquire = {};
  };
  const Row rows[] = {
      {.name = "raised lines come back",
       .wire_bits = TIOCM_CTS,
       .modem_before = std::pair{true, true},
       .at_release = {"TIOCMBIC DTR RTS"},
       .at_reacquire = {"TIOCMBIS DTR RTS"}},
      {.name = "what was set while released wins, break included",
       .wire_bits = TIOCM_CTS,
       .modem_before = std::pair{true, false},
       .break_before = true,
       .modem_while = std::pair{false, true},
       .at_release = {"TIOCMBIC DTR RTS", "TIOCCBRK"},
       .at_reacquire = {"TIOCMBIS RTS", "TIOCMBIC DTR", "TIOCSBRK"}},
      {.name = "a break set while released",
       .wire_bits = TIOCM_CTS,
       .modem_before = std::pair{false, false},
       .break_while = true,
       .at_release = {"TIOCMBIC DTR RTS"},
       .at_reacquire = {"TIOCMBIC DTR RTS", "TIOCSBRK"}},
      {.name = "lines never set stay as the open leaves them",
       .wire_bits = TIOCM_CTS,
       .at_release = {"TIOCMBIC DTR RTS"},
       .at_reacquire = {}},
      {.name = "no wire, no modem lines to drop",
       .modem_before = std::pair{true, true},
       .at_release = {},
       .at_reacquire = {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    PtyPair pty = PtyPair::Make();
    ASSERT_TRUE(pty.master.valid());
    auto log = std::make_shared<std::vector<std::string>>();
    std::unique_ptr<Line> line =
        OpenOrFail(pty.slave_path, std::make_unique<RecordingControl>(log, row.wire_bits));
    ASSERT_TRUE(line);
    if (row.modem_before) line->SetModemControl(row.modem_before->first, row.modem_before->second);
    if (row.break_before) line->SetBreak(true);
    log->clear();
    line->Release();
    EXPECT_EQ(*log, row.at_release);

    log->clear();
    if (row.modem_while) line->SetModemControl(row.modem_while->first, row.modem_while->second);
    if (row.break_while) line->SetBreak(*row.break_while);
    const ModemStatus status = line->GetModemStatus();
    EXPECT_FALSE(status.cts || status.dsr || status.dcd);
    EXPECT_EQ(*log, std::vector<std::string>{}) << "the released device was touched";

    ASSERT_TRUE(line->Reacquire()) << line->ClosedReason();
    EXPECT_EQ(*log, row.at_reacquire);
  }
}

TEST(TtyRelease, APathGoneWhileReleasedIsNotTakenBackAndTheReasonNamesIt) {
  struct Row {
    const char* name;
    bool plain_file;  // the link is replaced by a file, else just removed
    std::string why;
  };
  const Row rows[] = {
      {.name = "removed", .plain_file = false, .why = "No such file or directory"},
      {.name = "now a plain file", .plain_file = true, .why = "not a terminal device"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    PtyPair pty = PtyPair::Make();
    ASSERT_TRUE(pty.master.valid());
    test::TempDirectory dir;
    const std::string link = dir / "ttyKVT0";
    ASSERT_EQ(symlink(pty.slave_path.c_str(), link.c_str()), 0);
    std::unique_ptr<Line> line = OpenOrFail(link);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->Name(), link);

    line->Release();
    ASSERT_EQ(unlink(link.c_str()), 0);
    if (row.plain_file) dir.Write("ttyKVT0", "text");
    EXPECT_FALSE(line->Reacquire());
    EXPECT_TRUE(line->Closed());
    EXPECT_EQ(line->ClosedReason(), "cannot reopen " + link + ": " + row.why);
    // Closed as any line whose far side went away: bytes sent are dropped.
    const std::uint8_t data[] = {1, 2, 3};
    EXPECT_EQ(line->Write(data), 3u);
    std::uint8_t buffer[8];
    EXPECT_EQ(line->Read(buffer), 0u);
    EXPECT_EQ(line->WaitFd(), -1);
  }
}

// Many rounds of giving the device up and taking it back while the far
// side keeps sending: the read-ahead stops before each close and starts
// on the new descriptor, and no thread or descriptor is left behind. The
// ThreadSanitizer build runs this too.
TEST(TtyRelease, RoundsOfReleaseUnderIncomingDataLeaveNoReaderAndTheLineWorks) {
  PtyPair pty = RawPty();
  ASSERT_TRUE(pty.master.valid());
  std::unique_ptr<Line> line = OpenOrFail(pty.slave_path);
  ASSERT_TRUE(line);
  const std::size_t threads = Entries("/proc/self/task");
  const std::size_t descriptors = Entries("/proc/self/fd");

  const std::vector<std::uint8_t> chunk = Pattern(512, 7);
  std::uint8_t buffer[4096];
  // The far side's writes may find its buffer full while nobody reads.
  auto send = [&] { (void)!::write(pty.master.get(), chunk.data(), chunk.size()); };
  for (int round = 0; round < 40; ++round) {
    send();
    (void)line->Read(buffer);
    line->Release();
    send();
    ASSERT_TRUE(line->Reacquire()) << "round " << round << ": " << line->ClosedReason();
    (void)line->Read(buffer);
  }
  EXPECT_EQ(Entries("/proc/self/task"), threads);
  EXPECT_EQ(Entries("/proc/self/fd"), descriptors);

  // The other program empties what the far side sent meanwhile, so what
  // follows is exact.
  line->Release();
  {
    UniqueFd other(::open(pty.slave_path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK));
    ASSERT_TRUE(other.valid());
    ASSERT_EQ(tcflush(other.get(), TCIOFLUSH), 0);
  }
  ASSERT_TRUE(line->Reacquire()) << line->ClosedReason();
  constexpr std::size_t kSize = std::size_t{16} << 10;
  Flow to_peer(Pattern(kSize, 3), kSize);
  Flow from_peer(Pattern(kSize, 4), kSize);
  const testing::PumpOutcome outcome = Pump(*line, to_peer, pty.master.get(), &from_peer);
  EXPECT_FALSE(outcome.stuck);
  EXPECT_FALSE(outcome.line_closed);
  EXPECT_EQ(testing::Difference(from_peer.out, to_peer.in), "");
  EXPECT_EQ(testing::Difference(to_peer.out, from_peer.in), "");
}

// Lines kvt made itself have nobody to hand over to: they keep running.
TEST(TtyRelease, ALoopbackKeepsRunningThroughARelease) {
  LoopbackLine line;
  line.Release();
  EXPECT_FALSE(line.Released());
  const std::uint8_t data[] = {'a', 'b', 'c'};
  ASSERT_EQ(line.Write(data), 3u);
  std::uint8_t buffer[8];
  EXPECT_EQ(line.Read(buffer), 3u);
  EXPECT_TRUE(line.Reacquire());
  EXPECT_FALSE(line.Closed());
}

TEST(TtyRelease, APtyKvtMadeKeepsItsSlaveAndRunsThroughARelease) {
  OpenResult opened = PtyLine::Open();
  ASSERT_TRUE(opened.line) << opened.error;
  Line& line = *opened.line;
  const std::string slave_path = static_cast<const PtyLine&>(line).slave_path();
  UniqueFd peer(::open(slave_path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK));
  ASSERT_TRUE(peer.valid());
  termios raw{};
  ASSERT_EQ(tcgetattr(peer.get(), &raw), 0);
  cfmakeraw(&raw);
  ASSERT_EQ(tcsetattr(peer.get(), TCSANOW, &raw), 0);

  line.Release();
  EXPECT_FALSE(line.Released());
  EXPECT_GE(line.WaitFd(), 0);
  const std::uint8_t data[] = {'o', 'k'};
  ASSERT_EQ(line.Write(data), 2u);
  EXPECT_EQ(ReadSome(peer.get(), 2), "ok");
  EXPECT_TRUE(line.Reacquire());
  EXPECT_FALSE(line.Closed());
}

}  // namespace
}  // namespace kvt::host
