// Load and execute on POSIX: which host command a DOS program name and its
// command tail become, seen by a runner that records it; and one real
// child through the headless runner.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "host/dos/headless_child_runner.h"
#include "host/dos/posix_dos.h"
#include "support/temp_directory.h"

namespace kvt::host {
namespace {

// Takes the length from the string and not from a NUL: an empty tail begins with a zero byte, and
// some tails go on after their CR.
DosName N(const std::string& s) {
  return DosName(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
}

// A DOS command tail: length byte, text, CR.
std::string Tail(const std::string& text) {
  // The length leaves out the CR: "/C DIR /W" gets a length byte of 9, and an empty text becomes
  // the two bytes 00 0D.
  return std::string(1, static_cast<char>(text.size())) + text + "\r";
}

// Starts nothing. It keeps a copy of each command and returns the preset answer, whose 42 shows a
// test that the value came through Exec unchanged.
struct RecordingRunner final : ChildRunner {
  std::vector<ChildCommand> commands;
  DosResult<std::uint16_t> answer{.value = 42};
  bool holds = false;  // as a runner on kvt's terminal
  DosResult<std::uint16_t> Run(const ChildCommand& command, ChildOutput& /*output*/) override {
    commands.push_back(command);
    return answer;
  }
  bool HoldsOnTerminal() const override { return holds; }
};

// Only fills the parameter of Exec, since the recording runner writes no output.
struct NoOutput final : ChildOutput {
  void Write(std::span<const std::uint8_t> /*bytes*/) override {}
};

// $SHELL as a test sets it, put back afterwards.
class ScopedShell {
 public:
  // A null value removes the variable, while "" leaves it set but empty; the tests need both.
  explicit ScopedShell(const char* value) {
    // Copied into a string at once, because the setenv below may invalidate the pointer getenv
    // returned.
    if (const char* old = std::getenv("SHELL")) old_ = old;
    if (value != nullptr) {
      setenv("SHELL", value, 1);
    } else {
      unsetenv("SHELL");
    }
  }
  ~ScopedShell() {
    // An empty optional means the variable was not set before, so it is removed again and not set
    // to "".
    if (old_) {
      setenv("SHELL", old_->c_str(), 1);
    } else {
      unsetenv("SHELL");
    }
  }
  ScopedShell(const ScopedShell&) = delete;
  ScopedShell& operator=(const ScopedShell&) = delete;

 private:
  std::optional<std::string> old_;
};

// C: is the temporary directory and no other drive is mapped. Members are built in the order they
// are declared, and dos is given dir's path, the machine and the runner, so it has to stay below
// them.
struct PosixDosExecTest : ::testing::Test {
  test::TempDirectory dir;
  FakeClock clock;
  Machine machine{clock};
  RecordingRunner runner;
  PosixDos dos{machine, {DriveMapping{'C', dir.path()}}, {}, runner};
  NoOutput output;
  ChildHold hold;
  void SetUp() override {
    // Lower case on the host, while the tests ask for C:\TOOL and c:/Tool: the lookup has to
    // ignore case.
    dir.Write("tool", "#!/bin/sh\n");
    chmod((dir / "tool").c_str(), 0755);
    ASSERT_EQ(mkdir((dir / "bin").c_str(), 0755), 0);
    // Lies in bin and not in the root, so C:\COMMAND.COM names no host file and C:\BIN\COMMAND.COM
    // does. The tests of the interpreter rest on that difference.
    dir.Write("bin/COMMAND.COM", "MZ");
  }
};

TEST_F(PosixDosExecTest, TheInterpreterIsTheUsersShellWithWhatItsTailStandsFor) {
  // Need not exist, as nothing is started. The full value is expected as the path and its last
  // component, myshell, as argv[0].
  ScopedShell shell("/usr/bin/myshell");
  struct Case {
    std::string program;
    std::string tail;
    std::vector<std::string> argv;
  };
  // After /C the leading blanks go and the inner ones stay; "/Cls" needs no blank at all, and "/C"
  // alone gives an empty command. A tail without /C is split into words. In the last two cases the
  // text ends at whichever comes first: a length of 5 stops after "/C ab", and a length of 16 is
  // cut by the CR after those same 5 bytes.
  const Case cases[] = {
      {.program = "C:\\COMMAND.COM", .tail = Tail(""), .argv = {"myshell"}},
      {.program = "C:\\COMMAND.COM", .tail = Tail("   "), .argv = {"myshell"}},
      {.program = "C:\\COMMAND.COM",
       .tail = Tail("/C DIR /W"),
       .argv = {"myshell", "-c", "DIR /W"}},
      {.program = "c:\\dos\\command.com",
       .tail = Tail(" /c   echo  two  blanks"),
       .argv = {"myshell", "-c", "echo  two  blanks"}},
      {.program = "C:COMMAND.COM", .tail = Tail("/Cls"), .argv = {"myshell", "-c", "ls"}},
      {.program = "D:/Command.Com", .tail = Tail("/C"), .argv = {"myshell", "-c", ""}},
      {.program = "C:\\COMMAND.COM",
       .tail = Tail("/C echo \x95\x5C"),
       .argv = {"myshell", "-c", "echo 表"}},
      // A byte that is no Shift-JIS passes as it is.
      {.program = "C:\\COMMAND.COM",
       .tail = Tail("/C echo \xFD!"),
       .argv = {"myshell", "-c", "echo \xFD!"}},
      {.program = "C:\\COMMAND.COM",
       .tail = Tail("script.sh a\tb"),
       .argv = {"myshell", "script.sh", "a", "b"}},
      // The length byte counts the text; a CR ends it sooner.
      {.program = "C:\\COMMAND.COM",
       .tail = std::string("\x05/C ab and more\r", 16),
       .argv = {"myshell", "-c", "ab"}},
      {.program = "C:\\COMMAND.COM",
       .tail = std::string("\x10/C ab\rcd\r", 10),
       .argv = {"myshell", "-c", "ab"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program + " " + c.tail);
    // The runner serves all the cases, so the count of one below holds only if the earlier
    // commands are dropped.
    runner.commands.clear();
    const DosResult<std::uint16_t> result = dos.Exec(N(c.program), N(c.tail), output, hold);
    EXPECT_TRUE(result.ok());
    EXPECT_EQ(result.value, 42);
    ASSERT_EQ(runner.commands.size(), 1u);
    EXPECT_EQ(runner.commands[0],
              (ChildCommand{.path = "/usr/bin/myshell", .argv = c.argv, .hold_text = {}}));
  }
}

TEST_F(PosixDosExecTest, WithoutShellTheSystemShellStandsIn) {
  // Unset and empty have to give the same result. The cast is needed because a bare nullptr and ""
  // would not deduce one element type for the list.
  for (const char* value : {static_cast<const char*>(nullptr), ""}) {
    ScopedShell shell(value);
    runner.commands.clear();
    EXPECT_TRUE(dos.Exec(N("C:\\COMMAND.COM"), N(Tail("/C exit 1")), output, hold).ok());
    ASSERT_EQ(runner.commands.size(), 1u);
    EXPECT_EQ(runner.commands[0],
              (ChildCommand{.path = "/bin/sh", .argv = {"sh", "-c", "exit 1"}, .hold_text = {}}));
  }
}

TEST_F(PosixDosExecTest, AProgramThatExistsRunsWithTheWordsOfItsTail) {
  // Set to a shell that no case expects, so a program wrongly sent to the interpreter would show
  // in the recorded path.
  ScopedShell shell("/usr/bin/myshell");
  struct Case {
    std::string program;
    std::string tail;
    ChildCommand command;
  };
  // Here argv[0] is the full host path, unlike the shell's short name. Blanks and tabs part the
  // words and leave no empty ones, and /C is a word like the others.
  const Case cases[] = {
      {.program = "C:\\TOOL",
       .tail = Tail(" one  two\t3 "),
       .command = {.path = dir / "tool",
                   .argv = {dir / "tool", "one", "two", "3"},
                   .hold_text = {}}},
      {.program = "c:/Tool",
       .tail = Tail(""),
       .command = {.path = dir / "tool", .argv = {dir / "tool"}, .hold_text = {}}},
      // A COMMAND.COM the host has is run as it is: it is no shell of
      // ours (and fails to start, a DOS program being no host program).
      {.program = "C:\\BIN\\COMMAND.COM",
       .tail = Tail("/C DIR"),
       .command = {.path = dir / "bin/COMMAND.COM",
                   .argv = {dir / "bin/COMMAND.COM", "/C", "DIR"},
                   .hold_text = {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    runner.commands.clear();
    EXPECT_TRUE(dos.Exec(N(c.program), N(c.tail), output, hold).ok());
    ASSERT_EQ(runner.commands.size(), 1u);
    EXPECT_EQ(runner.commands[0], c.command);
  }
}

TEST_F(PosixDosExecTest, AMissingProgramIsCodeTwoAndRunsNothing) {
  struct Case {
    std::string program;
    std::uint16_t code;
  };
  // A missing last component is file not found, a missing directory before it path not found. The
  // trailing backslash makes COMMAND.COM a directory, hence the second code. The last two names
  // show that the whole component has to match, not its beginning or its end.
  const Case cases[] = {
      {.program = "C:\\NOPE.EXE", .code = kDosFileNotFound},
      {.program = "C:\\NODIR\\NOPE.EXE", .code = kDosPathNotFound},
      {.program = "C:\\COMMAND.COM\\", .code = kDosPathNotFound},
      // The 5Ch of 表 is its trail byte, no separator: the last component
      // is 表COMMAND.COM, which is not the interpreter.
      {.program = "C:\\\x95\x5C"
                  "COMMAND.COM",
       .code = kDosFileNotFound},
      {.program = "C:\\COMMAND.CO", .code = kDosFileNotFound},
      {.program = "C:\\XCOMMAND.COM", .code = kDosFileNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    EXPECT_EQ(dos.Exec(N(c.program), N(Tail("")), output, hold).code, c.code);
  }
  // Nothing clears the list in the loop, so this one check covers all the cases.
  EXPECT_TRUE(runner.commands.empty());
}

TEST_F(PosixDosExecTest, TheRunnersFailureIsTheCallsAndTheChildsStatusItsValue) {
  runner.answer = {.code = kDosFileNotFound};  // the shell itself is missing
  EXPECT_EQ(dos.Exec(N("C:\\COMMAND.COM"), N(Tail("")), output, hold).code, kDosFileNotFound);
  // The runner's code comes back without a message being left here.
  EXPECT_EQ(dos.LastFailure(), "");
  // A status other than zero is still a successful call: the child ran, and its status is the
  // value.
  runner.answer = {.value = 3};
  const DosResult<std::uint16_t> result = dos.Exec(N("C:\\TOOL"), N(Tail("")), output, hold);
  EXPECT_TRUE(result.ok());
  EXPECT_EQ(result.value, 3);
}

TEST_F(PosixDosExecTest, AHoldIsLeftToTheRunnerOnATerminalAndToTheCallerElsewhere) {
  const std::uint8_t text[] = "\r\nPress \x95\x5C";  // "表"
  for (const bool holds : {true, false}) {
    SCOPED_TRACE(holds);
    runner.holds = holds;
    runner.answer = {.value = 0};
    // The size leaves out the literal's closing NUL. The flag starts as the opposite of what is
    // expected, so the check below fails if Exec leaves it untouched.
    ChildHold asked{.text = std::span(text, sizeof text - 1), .held = !holds};
    ASSERT_TRUE(dos.Exec(N("C:\\TOOL"), N(Tail("")), output, asked).ok());
    // The runner gets the text as UTF-8, 95 5C having become U+8868, whether or not it holds.
    EXPECT_EQ(runner.commands.back().hold_text, "\r\nPress \u8868");
    EXPECT_EQ(asked.held, holds);
    // A child that did not start holds nothing.
    runner.answer = {.code = kDosFileNotFound};
    // Set again so that the failed call has to clear it, also for a runner that holds.
    asked.held = true;
    EXPECT_FALSE(dos.Exec(N("C:\\TOOL"), N(Tail("")), output, asked).ok());
    EXPECT_FALSE(asked.held);
  }
  // Without a text nothing is held, whatever the runner.
  runner.holds = true;
  runner.answer = {.value = 0};
  ChildHold none;
  ASSERT_TRUE(dos.Exec(N("C:\\TOOL"), N(Tail("")), output, none).ok());
  EXPECT_EQ(runner.commands.back().hold_text, "");
  EXPECT_FALSE(none.held);
}

// Keeps the bytes just as they arrive, so the expected text is written in Shift-JIS.
struct TextOutput final : ChildOutput {
  std::string text;
  void Write(std::span<const std::uint8_t> bytes) override {
    text.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
};

// The whole way there and back: 95 5C in the tail reaches the shell as UTF-8, echo prints it with
// an LF, and the output arrives as 95 5C CR LF.
TEST(PosixDosExec, TheShellRunsForRealAndItsTextReachesTheWindow) {
  ScopedShell shell("/bin/sh");
  RealClock clock;
  Machine machine(clock);
  Cp932Table table;
  HeadlessChildRunner runner(machine, table);
  // No drive is mapped, and C:\COMMAND.COM still works, since the interpreter is known by its name
  // and needs no file.
  PosixDos dos(machine, {}, {}, runner);
  TextOutput output;
  ChildHold hold;
  const DosResult<std::uint16_t> result =
      dos.Exec(N("C:\\COMMAND.COM"), N(Tail("/C echo \x95\x5C; exit 6")), output, hold);
  ASSERT_TRUE(result.ok()) << result.code;
  EXPECT_EQ(result.value, 6);
  EXPECT_EQ(output.text, "\x95\x5C\r\n");

  // Destroyed before the outer ScopedShell, so $SHELL goes back to /bin/sh first and then to its
  // value from before the test.
  ScopedShell missing("/nonexistent/shell");
  EXPECT_EQ(dos.Exec(N("C:\\COMMAND.COM"), N(Tail("")), output, hold).code, kDosFileNotFound);
}

}  // namespace
}  // namespace kvt::host
