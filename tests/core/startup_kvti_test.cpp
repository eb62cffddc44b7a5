// The settings file "KVTI" read by start-up from the working directory: each
// key's effect on the running system.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "console/screen.h"
#include "core/startup_rig.h"
#include "host/uart/uart.h"
#include "serial/line_settings.h"

namespace kvt::testing {
namespace {

// One settings file and the check of what it did. The check gets the whole rig after start-up, so
// it can look at settings, screen and UART alike.
struct KvtiCase {
  const char* name;
  std::string file;
  std::function<void(StartupRig&)> check;
};

// Works out the expected attribute on a separate console, so the cases can name a colour number
// and need no attribute value of their own.
std::uint8_t ProgramColourOf(std::uint8_t number) {
  ConsoleBench bench;
  SetColourNumber(bench.sys, number, 1);
  return bench.sys.console.current_attribute;
}

const KvtiCase kCases[] = {
    {"C", "*C\r\n", [](StartupRig& r) { EXPECT_EQ(r.sys->startup.start_in_line_editor, 1); }},
    {"L", "*L\r\n",
     [](StartupRig& r) {
       // The five digits of the delay replace the first five characters of the message, which is
       // why its rest begins with "e wait".
       EXPECT_EQ(r.sys->startup.backlog_file_kept, 1);
       // The backlog load is announced on row 2 and the write delay
       // overwrites it from column 1.
       EXPECT_EQ(r.Row(1), "00015e wait for a while");
     }},
    {"S", "*S\r\n", [](StartupRig& r) { EXPECT_EQ(r.sys->startup.beep_off, 1); }},
    {"J", "*J\r\n", [](StartupRig& r) { EXPECT_EQ(r.sys->terminal.lf_after_received_cr, 1); }},
    {"K", "*K\r\n", [](StartupRig& r) { EXPECT_EQ(r.sys->terminal.lf_after_sent_cr, 1); }},
    {"V", "*V\r\n", [](StartupRig& r) { EXPECT_EQ(r.sys->startup.bright_background, 1); }},
    {"P", "*P\r\n*.PRG\r\n",
     [](StartupRig& r) { EXPECT_EQ(FieldText(r.sys->startup.program_pattern), "*.PRG"); }},
    {"P of 25 characters keeps 19", "*P\r\nABCDEFGHIJKLMNOPQRSTUVWXY\r\n",
     [](StartupRig& r) {
       // A to S are the first 19 letters; the other six are dropped.
       EXPECT_EQ(FieldText(r.sys->startup.program_pattern), "ABCDEFGHIJKLMNOPQRS");
     }},
    {"U", "*U\r\n*.TXT\r\n",
     [](StartupRig& r) { EXPECT_EQ(FieldText(r.sys->startup.upload_pattern), "*.TXT"); }},
    {"B", "*B\r\n*.BIN\r\n",
     [](StartupRig& r) { EXPECT_EQ(FieldText(r.sys->startup.binary_pattern), "*.BIN"); }},
    {"D", "*D\r\nA:\\BIN\\SH.EXE\r\n",
     [](StartupRig& r) { EXPECT_EQ(FieldText(r.sys->startup.shell_path), "A:\\BIN\\SH.EXE"); }},
    {"D with an empty line", "*D\r\n\r\n",
     [](StartupRig& r) { EXPECT_EQ(FieldText(r.sys->startup.shell_path), "C:\\COMMAND.COM"); }},
    {"E with two lines then D", "*E\r\nDIR /W\r\nEDIT\r\n*D\r\nX:\\SHELL.COM\r\n",
     [](StartupRig& r) {
       // Item 0 is there without the file. After *E the lines that follow are taken as items, even
       // one that looks like a key: "*D" becomes item 3 and its path item 4, so the shell path
       // keeps its default.
       const auto& items = r.sys->startup.dos_menu_items;
       EXPECT_EQ(FieldText(items[0]), "MS-DOS");
       EXPECT_EQ(FieldText(items[1]), "DIR /W");
       EXPECT_EQ(FieldText(items[2]), "EDIT");
       EXPECT_EQ(FieldText(items[3]), "*D");
       EXPECT_EQ(FieldText(items[4]), "X:\\SHELL.COM");
       EXPECT_EQ(FieldText(r.sys->startup.shell_path), "C:\\COMMAND.COM");
     }},
    {"I is read and not used", "*I\r\nab\\*cd\r\n*S\r\n",
     [](StartupRig& r) {
       EXPECT_EQ(FieldText(r.sys->startup.program_pattern), "*");
       EXPECT_EQ(r.sys->startup.beep_off, 1);
     }},
    {"H 5 gives 53", "*H\r\n5\r\n",
     [](StartupRig& r) {
       // The delay is the character code of the digit, not its value: '5' is 53.
       EXPECT_EQ(r.sys->serial.line_settings.uart_write_delay, 53);
       EXPECT_EQ(r.Row(1), "00053");
     }},
    {"A 3 gives magenta", "*A\r\n3\r\n",
     [](StartupRig& r) {
       // The setting keeps the digit as a character; '3' selects colour number 30. The digits 9
       // and 0 in the next cases end up at 70, the colour of a start without *A.
       EXPECT_EQ(r.sys->startup.startup_colour, '3');
       EXPECT_EQ(r.sys->console.current_attribute, ProgramColourOf(30));
     }},
    {"A 9 gives white", "*A\r\n9\r\n",
     [](StartupRig& r) { EXPECT_EQ(r.sys->console.current_attribute, ProgramColourOf(70)); }},
    {"A 0 gives white", "*A\r\n0\r\n",
     [](StartupRig& r) { EXPECT_EQ(r.sys->console.current_attribute, ProgramColourOf(70)); }},
    {"R well-formed", "*R\r\nB19200,C7,S2,PYE,XH\r\n",
     [](StartupRig& r) {
       const LineSettings& ls = r.sys->serial.line_settings;
       // Index 9 is 19200 baud, one above the default 8 for 9600.
       EXPECT_EQ(ls.baud_index, 9);
       EXPECT_EQ(ls.hard_flow, 1);
       EXPECT_EQ(ls.mode & kModeLengthMask, kModeLength7);
       EXPECT_EQ(ls.mode & kModeStopMask, kModeStop2);
       EXPECT_EQ(ls.mode & (kModeParity | kModeEven), kModeParity | kModeEven);
       // The UART was programmed with it: divisor 6 for 19200 baud.
       host::Machine& m = r.machine;
       // Bit 80h of the line control register switches port 3F8h from data to the low byte of the
       // divisor: 115200 / 19200 = 6. The bit is cleared again below so that the port goes back to
       // data.
       m.Out(0x3FB, static_cast<std::uint8_t>(m.In(0x3FB) | 0x80));
       EXPECT_EQ(m.In(0x3F8), 6);
       m.Out(0x3FB, static_cast<std::uint8_t>(m.In(0x3FB) & 0x7F));
     }},
    {"R malformed", "*R\r\nB12345,C9\r\n",
     [](StartupRig& r) {
       const LineSettings ls = r.sys->serial.line_settings;
       // Neither part is accepted, so speed, mode and flow control all stay at their defaults.
       EXPECT_EQ(ls.baud_index, 8);
       EXPECT_EQ(ls.mode, 0x4C);
       EXPECT_EQ(ls.hard_flow, 0);
     }},
};

class StartupKvtiTest : public ::testing::TestWithParam<KvtiCase> {};

// The rig has already made its temporary directory the working directory, so the file only has to
// be written before Start, which reads it.
TEST_P(StartupKvtiTest, KeyTakesEffect) {
  StartupRig rig;
  rig.dir.Write("KVTI", GetParam().file);
  ASSERT_TRUE(rig.Start());
  GetParam().check(rig);
}

INSTANTIATE_TEST_SUITE_P(Keys, StartupKvtiTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<KvtiCase>& info) {
                           std::string name;
                           // Test names may not hold blanks or punctuation: "H 5 gives 53" becomes
                           // "H_5_gives_53". Two case names must not become equal this way.
                           for (char c : std::string(info.param.name))
                             name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

TEST(StartupKvtiPortTest, M2SelectsCom2AndItsLine) {
  StartupRig rig;
  rig.dir.Write("KVTI", "*M\r\n2\r\n");
  // COM1's line does not exist: only the chosen port's line is opened.
  ASSERT_TRUE(rig.Start({}, rig.dir / "no-such-line", "loopback"));
  EXPECT_EQ(rig.sys->startup.com_port, 2);
  EXPECT_EQ(rig.sys->serial.ports.data, 0x2F8);
  // COM2 uses IRQ 3, and 8 + 3 gives vector 0Bh.
  EXPECT_EQ(rig.sys->serial.vector, 0x0B);
  ASSERT_NE(rig.ports->line(), nullptr);
  EXPECT_EQ(rig.ports->line()->Name(), "loopback");
}

// The reverse of the test above: here COM2 has the missing line, so start-up would fail if one of
// these values selected it.
TEST(StartupKvtiPortTest, OtherMValuesKeepCom1) {
  for (const char* value : {"1", "4", "X"}) {
    StartupRig rig;
    rig.dir.Write("KVTI", std::string("*M\r\n") + value + "\r\n");
    ASSERT_TRUE(rig.Start({}, "loopback", rig.dir / "no-such-line")) << value;
    EXPECT_EQ(rig.sys->serial.ports.data, 0x3F8) << value;
  }
}

// Without a settings file COM1 is chosen, and its line is the missing one. The error has to begin
// with the path and a colon; rfind from position 0 tests just that prefix.
TEST(StartupKvtiPortTest, ALineThatCannotBeOpenedEndsStartUpWithItsName) {
  StartupRig rig;
  const std::string missing = rig.dir / "no-such-line";
  EXPECT_FALSE(rig.Start({}, missing, "loopback"));
  EXPECT_EQ(rig.ports->error().rfind(missing + ": ", 0), 0u) << rig.ports->error();
  // The driver was not installed: the vector of COM1 is untouched.
  EXPECT_EQ(rig.machine.GetVector(0x0C), host::InterruptVector{});
}

}  // namespace
}  // namespace kvt::testing
