// Real children through the runner of a run without a terminal: /bin/sh
// and its programs, with the machine on the real clock, whose idle wait
// serves the child's end, its output and the machine's other devices.
#include "host/dos/headless_child_runner.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/machine/run_deadline.h"
#include "host/process_exit.h"
#include "support/temp_directory.h"
#include "support/tmux_pane.h"

namespace kvt::host {
namespace {

using test::Quote;
using test::TempDirectory;

// What the child's text became, piece by piece as the runner handed it on.
struct RecordedOutput final : ChildOutput {
  std::string text;
  int writes = 0;
  std::function<void(const std::string&)> on_write;
  void Write(std::span<const std::uint8_t> bytes) override {
    text.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    ++writes;
    if (on_write) on_write(text);
  }
};

ChildCommand Shell(const std::string& script) {
  return ChildCommand{.path = "/bin/sh", .argv = {"sh", "-c", script}, .hold_text = {}};
}

struct HeadlessChildRunnerTest : ::testing::Test {
  RealClock clock;
  Machine machine{clock};
  Cp932Table table;
  HeadlessChildRunner runner{machine, table};
  RecordedOutput output;
  TempDirectory dir;
  // Ends a child that a fault kept from ending, so a failing test fails
  // instead of hanging.
  std::optional<RunDeadline> guard;
  void SetUp() override {
    ASSERT_TRUE(table.ok());
    guard.emplace(clock.Now() + 60 * kSecond, [] { EndChildNow(); });
    ASSERT_TRUE(machine.Attach(*guard));
  }
};

TEST_F(HeadlessChildRunnerTest, OutputAndErrorArriveAsScreenTextAndTheStatusComesBack) {
  struct Case {
    const char* script;
    std::string text;
    std::uint16_t status;
  };
  const Case cases[] = {
      {.script = "printf 'a\\nb'; echo err >&2", .text = "a\r\nberr\r\n", .status = 0},
      {.script = "echo bye; exit 3", .text = "bye\r\n", .status = 3},
      {.script = "printf '\\350\\241\\250\\n'", .text = "\x95\x5C\r\n", .status = 0},
      {.script = "kill -TERM $$", .text = "", .status = 128 + SIGTERM},
      {.script = "exit 300", .text = "", .status = 300 & 0xFF},
      // Nothing to read: its input is /dev/null, not kvt's.
      {.script = "cat; echo end", .text = "end\r\n", .status = 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    output.text.clear();
    const DosResult<std::uint16_t> result = runner.Run(Shell(c.script), output);
    ASSERT_TRUE(result.ok()) << result.code;
    EXPECT_EQ(result.value, c.status);
    EXPECT_EQ(output.text, c.text);
  }
}

TEST_F(HeadlessChildRunnerTest, AProgramThatCannotStartIsADosError) {
  dir.Write("text", "not a program\n");
  chmod((dir / "text").c_str(), 0755);
  dir.Write("private", "#!/bin/sh\n");
  chmod((dir / "private").c_str(), 0644);
  struct Case {
    std::string path;
    std::uint16_t code;
  };
  const Case cases[] = {
      {.path = dir / "missing", .code = kDosFileNotFound},
      {.path = dir / "no/such/dir/prog", .code = kDosFileNotFound},
      {.path = dir / "text/below", .code = kDosPathNotFound},
      {.path = dir / "private", .code = kDosAccessDenied},
      {.path = dir.path(), .code = kDosAccessDenied},
      {.path = dir / "text", .code = 11},  // not a format the host runs
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const DosResult<std::uint16_t> result =
        runner.Run(ChildCommand{.path = c.path, .argv = {"prog"}, .hold_text = {}}, output);
    EXPECT_EQ(result.code, c.code);
  }
  EXPECT_EQ(output.text, "");
  EXPECT_FALSE(EndChildNow());  // nothing was left running
}

TEST_F(HeadlessChildRunnerTest, OutputIsHandedOnWhileTheChildRuns) {
  // The child goes on only when its first line was seen: handed on at the
  // end, it would wait for ever.
  const std::string fifo = dir / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int answer = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(answer, 0);
  output.on_write = [&](const std::string& text) {
    if (text == "first\r\n") {
      EXPECT_EQ(write(answer, "go\n", 3), 3);
    }
  };
  const DosResult<std::uint16_t> result =
      runner.Run(Shell("echo first; read x < " + Quote(fifo) + "; echo \"got $x\""), output);
  close(answer);
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result.value, 0);
  EXPECT_EQ(output.text, "first\r\ngot go\r\n");
  EXPECT_GE(output.writes, 2);
}

// A device that, at its time, raises IRQ 4; the interrupt's handler answers
// the child through a FIFO.
struct Prompter final : Device {
  Machine& machine;
  Nanos at;
  bool raised = false;
  Prompter(Machine& m, Nanos when) : machine(m), at(when) {}
  void Poll(Nanos now) override {
    if (raised || now < at) return;
    raised = true;
    machine.pic().SetLine(4, true);
  }
  void AddWaits(WaitSet& set) override {
    if (!raised) set.WakeAt(at);
  }
};

struct Answer {
  Machine* machine;
  int fd;
  int handled = 0;
  static void Handler(void* context) {
    auto* self = static_cast<Answer*>(context);
    ++self->handled;
    ssize_t n = write(self->fd, "go\n", 3);
    (void)n;
    self->machine->pic().SetLine(4, false);
    self->machine->Out(0x20, 0x20);  // end of interrupt
  }
};

TEST_F(HeadlessChildRunnerTest, TheMachineServesItsDevicesAndInterruptsWhileTheChildRuns) {
  const std::string fifo = dir / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  Answer answer{.machine = &machine, .fd = open(fifo.c_str(), O_RDWR | O_NONBLOCK)};
  ASSERT_GE(answer.fd, 0);
  machine.SetVector(0x0C, InterruptVector{&Answer::Handler, &answer});
  machine.Out(0x21, static_cast<std::uint8_t>(machine.In(0x21) & ~0x10));  // unmask IRQ 4
  Prompter prompter(machine, clock.Now() + 50 * kMilli);
  ASSERT_TRUE(machine.Attach(prompter));
  const DosResult<std::uint16_t> result =
      runner.Run(Shell("read x < " + Quote(fifo) + "; [ \"$x\" = go ] && exit 7; exit 1"), output);
  close(answer.fd);
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result.value, 7);
  EXPECT_EQ(answer.handled, 1);
  EXPECT_TRUE(prompter.raised);
}

// Ended: gone, or a zombie that whoever inherited it has yet to reap.
bool Ended(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  const std::size_t state = line.rfind(") ");
  return state != std::string::npos && line.compare(state + 2, 1, "Z") == 0;
}

bool ProcessGone(pid_t pid) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!Ended(pid)) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

TEST_F(HeadlessChildRunnerTest, TheRunLimitEndsAChildThatNeverEndsWithItsWholeGroup) {
  RunDeadline limit(clock.Now() + 100 * kMilli, [] { EXPECT_TRUE(EndChildNow()); });
  ASSERT_TRUE(machine.Attach(limit));
  const DosResult<std::uint16_t> result = runner.Run(
      Shell("sleep 100 & echo $! > " + Quote(dir / "pid") + "; echo started; sleep 100"), output);
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result.value, 128 + SIGHUP);
  EXPECT_EQ(output.text, "started\r\n");
  const std::string pid = dir.Read("pid");
  ASSERT_FALSE(pid.empty());
  EXPECT_TRUE(ProcessGone(std::stoi(pid)));
  EXPECT_FALSE(EndChildNow());
}

TEST_F(HeadlessChildRunnerTest, AChildThatIgnoresTheHangUpIsKilled) {
  RunDeadline limit(clock.Now() + 100 * kMilli, [] { EndChildNow(); });
  ASSERT_TRUE(machine.Attach(limit));
  const DosResult<std::uint16_t> result =
      runner.Run(Shell("trap '' HUP TERM; echo started; while :; do sleep 1; done"), output);
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result.value, 128 + SIGKILL);
}

TEST_F(HeadlessChildRunnerTest, AStoppedChildIsContinued) {
  const DosResult<std::uint16_t> result =
      runner.Run(Shell("echo before; kill -STOP $$; echo after; exit 4"), output);
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result.value, 4);
  EXPECT_EQ(output.text, "before\r\nafter\r\n");
}

TEST_F(HeadlessChildRunnerTest, TheChildGetsNoDescriptorOfKvtsAndDefaultSignals) {
  // A descriptor kvt holds without close-on-exec, and a signal it ignores.
  const int held = open("/dev/null", O_RDONLY);
  ASSERT_GE(held, 3);
  struct sigaction ignore {
  }, old{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGINT, &ignore, &old);
  const DosResult<std::uint16_t> result = runner.Run(
      Shell("ls /proc/self/fd | wc -l | tr -d ' '; grep -E '^Sig(Ign|Blk)' /proc/self/status"),
      output);
  sigaction(SIGINT, &old, nullptr);
  close(held);
  ASSERT_TRUE(result.ok());
  // 0, 1, 2 and the one ls reads the directory with.
  EXPECT_EQ(output.text, "4\r\nSigBlk:\t0000000000000000\r\nSigIgn:\t0000000000000000\r\n");
}

}  // namespace
}  // namespace kvt::host
