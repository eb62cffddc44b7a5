// Start-up as a whole: the banner and the write delay on the screen, which
// program file the command line names, the start-up files read through slot
// 0, the keys that stop or pause the file reader, and files that are not
// what they should be.
#include "core/startup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <random>
#include <string>
#include <vector>

#include "console/screen.h"
#include "core/startup_rig.h"
#include "core/terminal_loop.h"
#include "platform/file_slots.h"
#include "serial/line_settings.h"

namespace kvt::testing {
namespace {

// A start-up program that shows its text and ends, so that which file was
// loaded is seen on the screen.
std::string Showing(const std::string& text) {
  return "DISP \"" + text + "\"\r\nEND \"0\"\r\n";
}

// A start-up with its rig, and what the loaded program showed.
struct ProgramRun {
  // Runs the loaded program to its end; returns what it showed under the
  // banner and the write delay, or "(none)" when no program was loaded.
  std::string Shown() {
    if (rig.sys->terminal.program_running != 1) return "(none)";
    for (int i = 0; i < 10 && rig.sys->terminal.program_running == 1; ++i) TerminalTurn(*rig.sys);
    return rig.Row(2);
  }
  StartupRig rig;
};

class StartupProgramTest : public ::testing::Test, public ProgramRun {};

TEST_F(StartupProgramTest, NoArgumentReadsAutoexec) {
  rig.dir.Write("AUTOEXEC.PRG", Showing("auto"));
  ASSERT_TRUE(rig.Start());
  EXPECT_EQ(SlotHandle(*rig.sys, kSlotLoader), 0);
  EXPECT_EQ(Shown(), "auto");
}

TEST_F(StartupProgramTest, ArgumentWithBlanksAroundItGetsTheExtension) {
  rig.dir.Write("TEST.PRG", Showing("test"));
  rig.dir.Write("AUTOEXEC.PRG", Showing("auto"));
  ASSERT_TRUE(rig.Start({"  TEST  "}));
  EXPECT_EQ(Shown(), "test");
}

// A name given with its extension, as shell completion writes it, is read
// as it is, in any case; a name with another extension still gets ".PRG".
TEST_F(StartupProgramTest, ArgumentWithItsExtensionIsReadAsGiven) {
  const struct {
    const char* argument;
    const char* contents;
  } cases[] = {
      {.argument = "TEST.PRG", .contents = "test"}, {.argument = "test.prg", .contents = "test"},
      {.argument = "TEST.Prg", .contents = "test"}, {.argument = "TEST.PR", .contents = "short"},
      {.argument = ".PRG", .contents = "dot"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argument);
    ProgramRun one;
    one.rig.dir.Write("TEST.PRG", Showing("test"));
    one.rig.dir.Write("TEST.PRG.PRG", Showing("twice"));
    one.rig.dir.Write("TEST.PR.PRG", Showing("short"));
    one.rig.dir.Write(".PRG.PRG", Showing("dot"));
    ASSERT_TRUE(one.rig.Start({c.argument}));
    EXPECT_EQ(one.Shown(), c.contents);
  }
}

TEST_F(StartupProgramTest, AMissingProgramIsPassedOverSilently) {
  rig.dir.Write("AUTOEXEC.PRG", Showing("auto"));
  ASSERT_TRUE(rig.Start({"TEST"}));  // TEST.PRG does not exist
  EXPECT_EQ(Shown(), "(none)");
  EXPECT_EQ(rig.Row(1), "00015");
  EXPECT_EQ(rig.sys->platform.file_error_flags[0], 0);
}

TEST_F(StartupProgramTest, ANameTooLongForTheRecordIsRefused) {
  // 54 characters and ".PRG" and the terminator do not fit in 58 bytes.
  const std::string name(54, 'N');
  rig.dir.Write(name + ".PRG", Showing("long"));
  rig.dir.Write("AUTOEXEC.PRG", Showing("auto"));
  ASSERT_TRUE(rig.Start({name}));
  EXPECT_EQ(Shown(), "(none)");
}

TEST_F(StartupProgramTest, TheLongestNameThatFitsIsRead) {
  const std::string name(53, 'N');
  rig.dir.Write(name + ".PRG", Showing("long"));
  ASSERT_TRUE(rig.Start({name}));
  EXPECT_EQ(Shown(), "long");
}

TEST(StartupTest, BannerWriteDelayAndTheTerminalWindow) {
  StartupRig rig;
  rig.video.Put(24, 5, host::Cell{'x', 0x07});  // the whole screen is cleared
  ASSERT_TRUE(rig.Start());
  EXPECT_EQ(rig.Row(0), kBanner);
  EXPECT_EQ(rig.Row(1), "00015");
  EXPECT_EQ(rig.Row(24), "");
  {
    ConsoleBench bench;
    SetColourNumber(bench.sys, 50, 1);
    EXPECT_EQ(rig.video.At(0, 0).attr, bench.sys.console.current_attribute);
    SetColourNumber(bench.sys, 70, 1);
    EXPECT_EQ(rig.sys->console.current_attribute, bench.sys.console.current_attribute);
  }
  EXPECT_EQ(rig.video.GetCursorPosition().row, 2);
  EXPECT_EQ(rig.video.GetCursorPosition().column, 0);
  EXPECT_TRUE(rig.video.CursorVisible());
  EXPECT_EQ(rig.sys->console.active_window.bottom, 23);
  // Defaults: 9600 baud, 8N1, no flow control, in the display text too.
  EXPECT_EQ(FieldText(rig.sys->serial.display_text), "B9600-C8-S1-PNO-XN\r\n");
  EXPECT_EQ(rig.sys->startup.startup_phase, 0);
  // The UART is programmed: DTR, RTS and OUT2 on, COM1's IRQ unmasked.
  EXPECT_EQ(rig.machine.In(0x3FC) & 0x0B, 0x0B);
  EXPECT_EQ(rig.machine.In(0x21) & 0x10, 0);
}

TEST(StartupEd12Test, LinesAreStoredCutAndCounted) {
  StartupRig rig;
  std::string file;
  for (int i = 1; i <= 14; ++i) file += "line " + std::to_string(i) + "\r\n";
  file.replace(0, 6, "\tl\x01ine" + std::string(70, 'x'));  // first line: 70+ characters
  rig.dir.Write("ED12", file);
  ASSERT_TRUE(rig.Start());
  const auto& lines = rig.sys->editors.send_lines;
  EXPECT_EQ(FieldText(lines[0]), "line" + std::string(54, 'x'));
  EXPECT_EQ(FieldText(lines[1]), "line 2");
  EXPECT_EQ(FieldText(lines[11]), "line 12");
  EXPECT_EQ(SlotHandle(*rig.sys, kSlotLoader), 0);
}

TEST(StartupEd12Test, LfLineEndsMakeOneLineCutAt58) {
  StartupRig rig;
  rig.dir.Write("ED12", "first line\nsecond line\nthird line\nfourth line\nfifth line\nsixth\n");
  ASSERT_TRUE(rig.Start());
  const std::string joined = "first linesecond linethird linefourth linefifth linesixth";
  EXPECT_EQ(FieldText(rig.sys->editors.send_lines[0]), joined.substr(0, 58));
  EXPECT_EQ(FieldText(rig.sys->editors.send_lines[1]), "");
}

TEST(StartupEd12Test, CtrlZEndsTheFile) {
  StartupRig rig;
  rig.dir.Write("ED12", "one\r\ntwo\x1Athree\r\n");
  ASSERT_TRUE(rig.Start());
  EXPECT_EQ(FieldText(rig.sys->editors.send_lines[0]), "one");
  EXPECT_EQ(FieldText(rig.sys->editors.send_lines[1]), "two");
  EXPECT_EQ(FieldText(rig.sys->editors.send_lines[2]), "");
}

TEST(StartupFileReaderTest, CtrlZEndsTheSettingsFile) {
  StartupRig rig;
  rig.dir.Write("KVTI", "*S\r\n\x1A*V\r\n");
  ASSERT_TRUE(rig.Start());
  EXPECT_EQ(rig.sys->startup.beep_off, 1);
  EXPECT_EQ(rig.sys->startup.bright_background, 0);
}

// Keys typed while the start-up files are read: each is looked at before
// the next byte.
struct KeyCase {
  const char* name;
  std::vector<std::uint16_t> keys;
  bool settings_read;  // the "*V" of the file took effect
};

class StartupFileKeysTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(StartupFileKeysTest, KeysStopOrPauseTheReader) {
  StartupRig rig;
  rig.dir.Write("KVTI", "*V\r\n");
  for (std::uint16_t key : GetParam().keys) rig.keyboard.Type(key);
  ASSERT_TRUE(rig.Start());
  EXPECT_EQ(rig.sys->startup.bright_background, GetParam().settings_read ? 1 : 0);
  EXPECT_EQ(SlotHandle(*rig.sys, kSlotLoader), 0);
  EXPECT_EQ(rig.Row(1), "00015");  // start-up went on
  EXPECT_EQ(rig.keyboard.PeekKey(), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Keys, StartupFileKeysTest,
                         ::testing::Values(KeyCase{"EscStops", {0x011B}, false},
                                           KeyCase{"PauseThenAKeyResumes", {0x1F73, 0x1E61}, true},
                                           KeyCase{"UpperSPausesToo", {0x1F53, 0x1E61}, true},
                                           KeyCase{"PauseThenEscStops", {0x1F73, 0x011B}, false},
                                           KeyCase{"OtherKeysAreIgnored", {0x1E61, 0x3062}, true}),
                         [](const ::testing::TestParamInfo<KeyCase>& info) {
                           return std::string(info.param.name);
                         });

// Settings files that are not settings files: start-up goes on.
TEST(StartupBadKvtiTest, MissingOrUnreadableKeepsTheDefaults) {
  for (bool directory : {false, true}) {
    StartupRig rig;
    if (directory) rig.dir.MakeDirectory("KVTI");  // opens, but cannot be read
    ASSERT_TRUE(rig.Start()) << directory;
    EXPECT_EQ(rig.Row(1), "00015");
    EXPECT_EQ(rig.sys->serial.line_settings.baud_index, 8);
    EXPECT_EQ(FieldText(rig.sys->startup.shell_path), "C:\\COMMAND.COM");
    EXPECT_EQ(SlotHandle(*rig.sys, kSlotLoader), 0);
    EXPECT_EQ(rig.sys->platform.file_error_flags[0], 0);
  }
}

TEST(StartupBadKvtiTest, UnreadableByPermissionKeepsTheDefaults) {
  StartupRig rig;
  rig.dir.Write("KVTI", "*S\r\n*H\r\n9\r\n");
  chmod((rig.dir / "KVTI").c_str(), 0);
  // The superuser reads files without permission: start-up runs in a child
  // that has given up its privileges.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
    bool defaults = rig.Start() && rig.sys->startup.beep_off == 0 && rig.Row(1) == "00015";
    _exit(defaults ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0)
      << "1: start-up did not keep the defaults; 2: no unprivileged user";
}

TEST(StartupBadKvtiTest, OneMebibyteWithoutKeysKeepsTheDefaults) {
  StartupRig rig;
  std::string file;
  for (int i = 0; file.size() < (1u << 20); ++i)
    file += "* just text, line " + std::to_string(i) + "\r\n";
  rig.dir.Write("KVTI", file);
  ASSERT_TRUE(rig.Start());
  EXPECT_EQ(rig.Row(1), "00015");
  EXPECT_EQ(rig.sys->serial.line_settings.mode, 0x4C);
  EXPECT_EQ(FieldText(rig.sys->startup.program_pattern), "*");
}

TEST(StartupBadKvtiTest, RandomBytesLeaveEveryFieldTerminated) {
  std::mt19937 random(20010401);
  for (int round = 0; round < 20; ++round) {
    StartupRig rig;
    std::string file(std::size_t{64} * 1024, '\0');
    for (char& c : file) c = static_cast<char>(random());
    rig.dir.Write("KVTI", file);
    ASSERT_TRUE(rig.Start()) << round;
    const StartupSettings& s = rig.sys->startup;
    EXPECT_LT(FieldText(s.program_pattern).size(), s.program_pattern.size());
    EXPECT_LT(FieldText(s.upload_pattern).size(), s.upload_pattern.size());
    EXPECT_LT(FieldText(s.binary_pattern).size(), s.binary_pattern.size());
    EXPECT_LT(FieldText(s.shell_path).size(), s.shell_path.size());
    for (const auto& item : s.dos_menu_items) EXPECT_LT(FieldText(item).size(), item.size());
    EXPECT_EQ(rig.Row(0), kBanner);
    EXPECT_EQ(rig.sys->startup.startup_phase, 0);
    EXPECT_GE(rig.sys->serial.line_settings.baud_index, kMinBaudIndex);
    EXPECT_LE(rig.sys->serial.line_settings.baud_index, kMaxBaudIndex);
  }
}

}  // namespace
}  // namespace kvt::testing
