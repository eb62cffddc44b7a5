/*
 * Runs a tty line against real pseudo-terminals: a test makes a pty pair, opens the slave by path
 * through TtyLine::Open and judges the result from outside, by the pty's attributes, the bytes at
 * the master end or the calls a RecordingControl logged. The first tests cover format, raw mode,
 * break and modem lines, the later ones who may hold the device and how the line ends. Refusals
 * are compared as whole strings, path first, so the wording of the errors is part of what is fixed
 * here. Opens pass kNoLockDirs except in the lock file test, which supplies its own directory.
 */
#include "host/lines/tty_line.h"

#include <gtest/gtest.h>

#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <cerrno>
#include <cstring>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "host/lines/line_test_support.h"
#include "host/lines/pty_pair.h"
#include "host/lines/recording_control.h"
#include "host/lines/tty_open.h"

namespace kvt::host {
namespace {

using testing::DrainUntilClosed;
using testing::kNoLockDirs;
using testing::OpenOrFail;
using testing::PtyPair;
using testing::RecordingControl;

// The kernel's short name for this process, which is the form the refusal messages use for a
// holder. getline drops the newline that ends the entry, so the name can be put straight into an
// expected message.
std::string OwnName() {
  std::ifstream comm("/proc/self/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

// The pty driver forces CS8 and clears PARENB on every change of its
// attributes, so a pty shows the speed, CSTOPB and PARODD the line set but
// not CS7 and PARENB; those are checked in the attributes the line handed
// to the kernel.
TEST(TtyLine, FormatShowsInThePtyAttributes) {
  PtyPair pty = PtyPair::Make();
  ASSERT_TRUE(pty.master.valid());
  // The control object is moved into the line, so the log and the requested attributes are shared
  // pointers: the test keeps its own handle on what the recorder writes.
  auto log = std::make_shared<std::vector<std::string>>();
  auto requested = std::make_shared<termios>();
  std::unique_ptr<Line> line =
      OpenOrFail(pty.slave_path, std::make_unique<RecordingControl>(log, std::nullopt, requested));
  ASSERT_TRUE(line);

  // This format and the next one differ in every field (19200 7E2, then 115200 8O1), so a setting
  // left over from the first call shows up after the second.
  line->SetFormat(
      LineFormat{.baud = 19200, .data_bits = 7, .parity = Parity::kEven, .stop_bits = 2});
  termios shown = pty.Attributes();
  EXPECT_EQ(cfgetospeed(&shown), static_cast<speed_t>(B19200));
  EXPECT_EQ(cfgetispeed(&shown), static_cast<speed_t>(B19200));
  EXPECT_NE(shown.c_cflag & CSTOPB, 0u);
  EXPECT_EQ(shown.c_cflag & PARODD, 0u);
  EXPECT_EQ(cfgetospeed(requested.get()), static_cast<speed_t>(B19200));
  // CSIZE is a field of two bits, not a flag. CS7 and CS8 have a bit in common, so only an
  // equality test on the masked value tells them apart.
  EXPECT_EQ(requested->c_cflag & CSIZE, static_cast<tcflag_t>(CS7));
  EXPECT_NE(requested->c_cflag & CSTOPB, 0u);
  EXPECT_NE(requested->c_cflag & PARENB, 0u);
  // Even parity is PARENB with PARODD clear; odd parity sets both.
  EXPECT_EQ(requested->c_cflag & PARODD, 0u);

  line->SetFormat(
      LineFormat{.baud = 115200, .data_bits = 8, .parity = Parity::kOdd, .stop_bits = 1});
  shown = pty.Attributes();
  EXPECT_EQ(cfgetospeed(&shown), static_cast<speed_t>(B115200));
  EXPECT_EQ(shown.c_cflag & CSTOPB, 0u);
  EXPECT_NE(shown.c_cflag & PARODD, 0u);
  EXPECT_EQ(requested->c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_NE(requested->c_cflag & PARENB, 0u);

  // A rate outside the baud table changes nothing.
  line->SetFormat(LineFormat{.baud = 110});
  shown = pty.Attributes();
  EXPECT_EQ(cfgetospeed(&shown), static_cast<speed_t>(B115200));
}

TEST(TtyLine, OpensRawAndGivesTheOriginalAttributesBackOnClose) {
  PtyPair pty = PtyPair::Make();
  ASSERT_TRUE(pty.master.valid());
  termios cooked = pty.Attributes();
  // These flags are switched on by hand so that the raw checks below cannot pass merely because
  // the pty started without them.
  cooked.c_iflag |= ICRNL | IXON;
  cooked.c_oflag |= OPOST | ONLCR;
  cooked.c_lflag |= ICANON | ECHO | ISIG;
  cfsetspeed(&cooked, B2400);
  // On Linux, attributes set through the master are those of the slave, so the test can prepare
  // and inspect the terminal without opening the slave itself.
  ASSERT_EQ(tcsetattr(pty.master.get(), TCSANOW, &cooked), 0);

  std::unique_ptr<Line> line = OpenOrFail(pty.slave_path);
  ASSERT_TRUE(line);
  termios raw = pty.Attributes();
  EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG), 0u);
  EXPECT_EQ(raw.c_iflag & (ICRNL | IXON | IXOFF | IXANY), 0u);
  EXPECT_EQ(raw.c_oflag & OPOST, 0u);
  // CLOCAL makes the terminal ignore the carrier input, and a clear HUPCL keeps the last close
  // from dropping the modem lines.
  EXPECT_NE(raw.c_cflag & CLOCAL, 0u);
  EXPECT_EQ(raw.c_cflag & HUPCL, 0u);
  // Moves the speed away from B2400, so closing has to undo a later format change as well as the
  // raw mode.
  line->SetFormat(LineFormat{.baud = 57600});

  line.reset();
  // The master is still open, so the pty outlives the line and its attributes can be read after
  // the close.
  termios restored = pty.Attributes();
  EXPECT_EQ(restored.c_lflag, cooked.c_lflag);
  EXPECT_EQ(restored.c_iflag, cooked.c_iflag);
  EXPECT_EQ(restored.c_oflag, cooked.c_oflag);
  // The whole control word is compared, which also covers the CLOCAL and HUPCL bits that opening
  // changed.
  EXPECT_EQ(restored.c_cflag, cooked.c_cflag);
  EXPECT_EQ(cfgetospeed(&restored), static_cast<speed_t>(B2400));
}

TEST(TtyLine, PtySlaveHasNoWireAndReadsItsModemInputsOn) {
  PtyPair pty = PtyPair::Make();
  ASSERT_TRUE(pty.master.valid());
  std::unique_ptr<Line> line = OpenOrFail(pty.slave_path);
  ASSERT_TRUE(line);
  EXPECT_FALSE(line->HasWire());
  // Dropping both outputs must be harmless without a wire: the inputs below still read on, and
  // only the ring indicator is off.
  line->SetModemControl(false, false);
  ModemStatus status = line->GetModemStatus();
  EXPECT_TRUE(status.cts);
  EXPECT_TRUE(status.dsr);
  EXPECT_TRUE(status.dcd);
  EXPECT_FALSE(status.ri);
}

// A pty has no break: the kernel accepts TIOCSBRK and TIOCCBRK on it and
// delivers nothing to the other side, with any input settings. What can be
// seen is that the line sends no stand-in byte and goes on carrying data;
// the calls themselves are checked on a recorder below.
TEST(TtyLine, BreakOnAPtySendsNoByteAndTheLineCarriesOn) {
  PtyPair pty = PtyPair::Make();
  ASSERT_TRUE(pty.master.valid());
  std::unique_ptr<Line> line = OpenOrFail(pty.slave_path);
  ASSERT_TRUE(line);
  line->SetBreak(true);
  line->SetBreak(false);
  const std::uint8_t after[] = {'A'};
  ASSERT_EQ(line->Write(after), 1u);
  pollfd ready{pty.master.get(), POLLIN, 0};
  ASSERT_EQ(poll(&ready, 1, 5000), 1);
  std::uint8_t buffer[16];
  ssize_t n = ::read(pty.master.get(), buffer, sizeof buffer);
  // A byte sent in place of the break would have been queued ahead of the 'A', so it would show as
  // a second byte or as a different first one.
  ASSERT_EQ(n, 1);
  EXPECT_EQ(buffer[0], 'A');
}

TEST(TtyLine, BreakIsSetAndClearedAndNotLeftOnAtClose) {
  PtyPair pty = PtyPair::Make();
  ASSERT_TRUE(pty.master.valid());
  auto log = std::make_shared<std::vector<std::string>>();
  std::unique_ptr<Line> line =
      OpenOrFail(pty.slave_path, std::make_unique<RecordingControl>(log, std::nullopt));
  ASSERT_TRUE(line);
  // Forgets the calls made while opening, so the comparison below sees just the two break calls.
  log->clear();
  line->SetBreak(true);
  line->SetBreak(false);
  EXPECT_EQ(*log, (std::vector<std::string>{"TIOCSBRK", "TIOCCBRK"}));

  log->clear();
  line->SetBreak(true);
  // The line is destroyed with the break still on, so the TIOCCBRK expected next can only come
  // from closing it.
  line.reset();
  EXPECT_EQ(*log, (std::vector<std::string>{"TIOCSBRK", "TIOCCBRK"}));
}

TEST(TtyLine, PortWithAWireDrivesDtrAndRtsAndReadsItsInputs) {
  struct Row {
    int input_bits;
    ModemStatus status;
  };
  // The first two rows are complements, so a swapped pair of inputs shows in one of them. The last
  // row adds DTR and RTS, which are outputs and must not disturb the four inputs.
  const Row rows[] = {
      {TIOCM_CTS | TIOCM_DSR, {.cts = true, .dsr = true, .dcd = false, .ri = false}},
      {TIOCM_CAR | TIOCM_RNG, {.cts = false, .dsr = false, .dcd = true, .ri = true}},
      {0, {.cts = false, .dsr = false, .dcd = false, .ri = false}},
      {TIOCM_CTS | TIOCM_DSR | TIOCM_CAR | TIOCM_RNG | TIOCM_DTR | TIOCM_RTS,
       {.cts = true, .dsr = true, .dcd = true, .ri = true}},
  };
  for (const Row& row : rows) {
    PtyPair pty = PtyPair::Make();
    ASSERT_TRUE(pty.master.valid());
    auto log = std::make_shared<std::vector<std::string>>();
    // Giving the recorder a value for the input bits, even 0, makes it a port with a wire;
    // std::nullopt leaves the pty without one.
    std::unique_ptr<Line> line =
        OpenOrFail(pty.slave_path, std::make_unique<RecordingControl>(log, row.input_bits));
    ASSERT_TRUE(line);
    EXPECT_TRUE(line->HasWire());
    ModemStatus status = line->GetModemStatus();
    EXPECT_EQ(status.cts, row.status.cts) << row.input_bits;
    EXPECT_EQ(status.dsr, row.status.dsr) << row.input_bits;
    EXPECT_EQ(status.dcd, row.status.dcd) << row.input_bits;
    EXPECT_EQ(status.ri, row.status.ri) << row.input_bits;
  }

  PtyPair pty = PtyPair::Make();
  auto log = std::make_shared<std::vector<std::string>>();
  std::unique_ptr<Line> line =
      OpenOrFail(pty.slave_path, std::make_unique<RecordingControl>(log, TIOCM_CTS));
  ASSERT_TRUE(line);
  log->clear();
  line->SetModemControl(true, true);
  line->SetModemControl(true, false);
  line->SetModemControl(false, true);
  line->SetModemControl(false, false);
  // Four calls give six entries: equal values go out as one request for both lines, while mixed
  // values take two, the raise before the drop. So (true, false) logs "TIOCMBIS DTR" and then
  // "TIOCMBIC RTS".
  EXPECT_EQ(*log, (std::vector<std::string>{"TIOCMBIS DTR RTS", "TIOCMBIS DTR", "TIOCMBIC RTS",
                                            "TIOCMBIS RTS", "TIOCMBIC DTR", "TIOCMBIC DTR RTS"}));
}

TEST(TtyLine, ASecondOpenOfTheSameDeviceIsRefusedNamingTheHolder) {
  PtyPair pty = PtyPair::Make();
  ASSERT_TRUE(pty.master.valid());
  std::unique_ptr<Line> first = OpenOrFail(pty.slave_path);
  ASSERT_TRUE(first);

  // Calls TtyLine::Open directly, since OpenOrFail would report the expected refusal as a test
  // failure.
  OpenResult second = TtyLine::Open(pty.slave_path, std::make_unique<TtyControl>(), kNoLockDirs);
  EXPECT_FALSE(second.line);
  EXPECT_EQ(second.error, pty.slave_path + ": device is in use by " + OwnName() + " (pid " +
                              std::to_string(getpid()) + ")");

  // Once the holder is gone the device is free again, and its exclusive
  // mode went with it.
  first.reset();
  std::unique_ptr<Line> again = OpenOrFail(pty.slave_path);
  ASSERT_TRUE(again);
  again.reset();
  // A plain open, so that the flag is read from the tty itself and not through a line that sets
  // its own mode. O_NOCTTY keeps the pty from becoming the controlling terminal.
  UniqueFd slave(::open(pty.slave_path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK));
  ASSERT_TRUE(slave.valid());
  // Starts at -1 so that the 0 expected below must have been written by the kernel.
  int exclusive = -1;
  ASSERT_EQ(ioctl(slave.get(), TIOCGEXCL, &exclusive), 0);
  EXPECT_EQ(exclusive, 0);
}

// For a user without privileges exclusive mode refuses the second open
// itself (EBUSY), before any lock is looked at; the holder is still named.
// Run as root the kernel ignores exclusive mode, so the second opener is a
// child that gives up root first.
TEST(TtyLine, ExclusiveModeRefusesAnUnprivilegedSecondOpen) {
  PtyPair pty = PtyPair::Make();
  ASSERT_TRUE(pty.master.valid());
  std::unique_ptr<Line> first = OpenOrFail(pty.slave_path);
  ASSERT_TRUE(first);
  // Built before the fork, because the holder to be named is this process and getpid() in the
  // child would give another number.
  std::string expected = pty.slave_path + ": device is in use by " + OwnName() + " (pid " +
                         std::to_string(getpid()) + ")";
  if (geteuid() != 0) {
    OpenResult second = TtyLine::Open(pty.slave_path, std::make_unique<TtyControl>(), kNoLockDirs);
    EXPECT_FALSE(second.line);
    EXPECT_EQ(second.error, expected);
    return;
  }
  // The unprivileged child must be allowed to open the slave at all.
  ASSERT_EQ(chmod(pty.slave_path.c_str(), 0666), 0);
  // Assertions made in the child would not count in the parent, so the child sends its findings
  // back as text through this pipe.
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::string text = "cannot drop root";
    // The group goes first: once the user id is no longer root, the process may not change its
    // group.
    if (setgid(65534) == 0 && setuid(65534) == 0) {
      errno = 0;
      int fd = ::open(pty.slave_path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
      // Records what the bare open did ahead of the line's own message, so the final comparison
      // proves the kernel refused with EBUSY and the holder was still found.
      text = fd < 0 && errno == EBUSY ? "EBUSY " : "no EBUSY ";
      if (fd >= 0) ::close(fd);
      OpenResult second =
          TtyLine::Open(pty.slave_path, std::make_unique<TtyControl>(), kNoLockDirs);
      text += second.line ? "opened" : second.error;
    }
    (void)!::write(report[1], text.data(), text.size());
    // Leaves without returning through the test, where the child's copy of first would be
    // destroyed and act on the device the parent still holds. It also skips exit handlers and
    // output buffers inherited from the parent.
    _exit(0);
  }
  ::close(report[1]);
  // The parent's write end is closed by now; with it open the loop below would never see end of
  // file and would hang after the child's text.
  std::string text;
  char buffer[256];
  ssize_t n = 0;
  while ((n = ::read(report[0], buffer, sizeof buffer)) > 0) text.append(buffer, n);
  ::close(report[0]);
  waitpid(child, nullptr, 0);
  EXPECT_EQ(text, "EBUSY " + expected);
}

// A program that takes no flock but holds the tty in exclusive mode.
TEST(TtyLine, ADeviceInExclusiveModeIsRefused) {
  PtyPair pty = PtyPair::Make();
  ASSERT_TRUE(pty.master.valid());
  UniqueFd other(::open(pty.slave_path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK));
  ASSERT_TRUE(other.valid());
  ASSERT_EQ(ioctl(other.get(), TIOCEXCL), 0);
  OpenResult refused = TtyLine::Open(pty.slave_path, std::make_unique<TtyControl>(), kNoLockDirs);
  EXPECT_FALSE(refused.line);
  // No name or pid here, although the holder is this very process: it took no lock that would
  // identify it.
  EXPECT_EQ(refused.error, pty.slave_path + ": device is in use");

  // Only the exclusive mode is lifted and the descriptor stays open, so this also shows that a
  // device merely open elsewhere is not refused.
  ASSERT_EQ(ioctl(other.get(), TIOCNXCL), 0);
  EXPECT_TRUE(OpenOrFail(pty.slave_path));
}

// Another program holding the device by flock, as terminal programs do.
TEST(TtyLine, ADeviceAnotherProgramLockedIsRefusedWithItsName) {
  PtyPair pty = PtyPair::Make();
  ASSERT_TRUE(pty.master.valid());
  // One pipe reports that the lock is taken, the other keeps the child alive, and so holding the
  // lock, until the parent has tried its open.
  int locked[2], release[2];
  ASSERT_EQ(pipe(locked), 0);
  ASSERT_EQ(pipe(release), 0);
  pid_t holder = fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    // Sets the name the kernel reports for the child, which would otherwise be the same as the
    // test's own.
    prctl(PR_SET_NAME, "peerterm");
    int fd = ::open(pty.slave_path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    char ok = (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0) ? 'y' : 'n';
    (void)!::write(locked[1], &ok, 1);
    (void)!::read(release[0], &ok, 1);
    _exit(0);
  }
  char ok = 0;
  // Blocks until the child has tried the lock; opening earlier could win the device and make the
  // result depend on timing.
  ASSERT_EQ(::read(locked[0], &ok, 1), 1);
  ASSERT_EQ(ok, 'y');

  OpenResult result = TtyLine::Open(pty.slave_path, std::make_unique<TtyControl>(), kNoLockDirs);
  EXPECT_FALSE(result.line);
  EXPECT_EQ(result.error,
            pty.slave_path + ": device is in use by peerterm (pid " + std::to_string(holder) + ")");

  (void)!::write(release[1], "x", 1);
  int status = 0;
  // The lock goes when the child's descriptor is closed at its exit, so the device is free for
  // certain only after this wait.
  waitpid(holder, &status, 0);
  for (int fd : {locked[0], locked[1], release[0], release[1]}) ::close(fd);
  EXPECT_TRUE(OpenOrFail(pty.slave_path));
}

TEST(TtyLine, ALiveUucpLockFileRefusesTheDeviceAndAStaleOneDoesNot) {
  PtyPair pty = PtyPair::Make();
  ASSERT_TRUE(pty.master.valid());
  // The process id in the name keeps test runs going on at the same time out of each other's
  // directory.
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("kvt-lock-test-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  // Kept as a named string because dirs holds only a view of it, which must stay valid through
  // both opens.
  const std::string dir_text = dir.string();
  const std::string_view dirs[] = {dir_text};
  std::string base = pty.slave_path.substr(pty.slave_path.find_last_of('/') + 1);
  // Writes the pid as text right-aligned to ten characters plus a newline: 1234 gets six leading
  // spaces. The file is named after the last part of the path, so /dev/pts/5 gives LCK..5, and a
  // second call overwrites the first.
  auto write_lock = [&](pid_t pid) {
    std::ofstream(dir / ("LCK.." + base))
        << std::string(10 - std::to_string(pid).size(), ' ') << pid << "\n";
  };

  write_lock(getpid());
  OpenResult refused = TtyLine::Open(pty.slave_path, std::make_unique<TtyControl>(), dirs);
  EXPECT_FALSE(refused.line);
  EXPECT_EQ(refused.error, pty.slave_path + ": device is in use by " + OwnName() + " (pid " +
                               std::to_string(getpid()) + ")");

  // A lock file whose owner has ended is left over, not a holder.
  pid_t gone = fork();
  if (gone == 0) _exit(0);
  // Until it is reaped, an ended child stays as a zombie whose pid still exists; after this wait
  // the pid belongs to no process.
  waitpid(gone, nullptr, 0);
  write_lock(gone);
  OpenResult opened = TtyLine::Open(pty.slave_path, std::make_unique<TtyControl>(), dirs);
  EXPECT_TRUE(opened.line) << opened.error;
  std::filesystem::remove_all(dir);
}

TEST(TtyLine, APathThatIsNoTerminalGivesOneLineNamingIt) {
  std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("kvt-not-a-tty-" + std::to_string(getpid()));
  std::ofstream(file) << "text";
  struct Row {
    std::string path;
    std::string error;
  };
  // The rows fail at different points: a missing path and a directory cannot be opened for reading
  // and writing, while /dev/null and a plain file can be opened but are not terminals.
  const Row rows[] = {
      {"/nonexistent/ttyUSB9", "/nonexistent/ttyUSB9: No such file or directory"},
      {"/dev/null", "/dev/null: not a terminal device"},
      {file.string(), file.string() + ": not a terminal device"},
      {"/", "/: Is a directory"},
  };
  for (const Row& row : rows) {
    OpenResult result = TtyLine::Open(row.path, std::make_unique<TtyControl>(), kNoLockDirs);
    EXPECT_FALSE(result.line) << row.path;
    EXPECT_EQ(result.error, row.error);
  }
  std::filesystem::remove(file);
}

TEST(TtyLine, ClosesQuietlyWhenTheOtherSideGoesAway) {
  PtyPair pty = PtyPair::Make();
  ASSERT_TRUE(pty.master.valid());
  std::unique_ptr<Line> line = OpenOrFail(pty.slave_path);
  ASSERT_TRUE(line);
  // Leaves bytes under way when the master closes, so the line meets the hang-up with input
  // possibly still unread.
  ASSERT_EQ(::write(pty.master.get(), "bye", 3), 3);
  pty.master.Reset();

  testing::DrainOutcome drained = DrainUntilClosed(*line);
  EXPECT_TRUE(drained.closed);
  // A hung-up descriptor keeps polling as ready, so a line that went on offering it would wake its
  // caller without end. The bound catches such a loop, and the -1 below means there is nothing
  // left to wait on.
  EXPECT_LT(drained.wakeups, 100u);
  EXPECT_EQ(line->WaitFd(), -1);
  // A pty slave whose master went away reads an end of file: a hang-up.
  EXPECT_EQ(line->ClosedReason(), "device hung up");
  std::uint8_t buffer[8];
  EXPECT_EQ(line->Read(buffer), 0u);
  const std::uint8_t data[] = {1, 2, 3};
  EXPECT_EQ(line->Write(data), 3u);  // dropped, as on a wire to nobody
}

}  // namespace
}  // namespace kvt::host
