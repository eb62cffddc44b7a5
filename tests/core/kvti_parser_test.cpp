/*
 * Feeds settings-file text to KvtiParser one byte at a time and checks what reaches its target.
 * Parsed runs the whole sequence in its constructor, Reset, then Feed for each byte, then Finish,
 * so the tests look only at the state after the end of input. Options kept as plain values are
 * read from the StartupSettings the target owns, while the other effects are recorded as calls,
 * which lets a test check how often they happened as well as their values.
 */
#include "core/kvti_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kvt {
namespace {

struct RecordingTarget : KvtiTarget {
  StartupSettings settings;
  std::vector<std::string> settings_strings;
  std::vector<int> write_delays;
  int lf_received = 0;
  int lf_sent = 0;
  // Handed out by reference, so the parser writes straight into this object and a field it leaves
  // alone keeps its default, which several tests rely on.
  StartupSettings& Settings() override { return settings; }
  void ApplySettingsString(const std::uint8_t* text) override {
    // Copies the text up to its terminating zero, so the record does not depend on the parser's
    // buffer afterwards.
    settings_strings.emplace_back(reinterpret_cast<const char*>(text));
  }
  void SetUartWriteDelay(std::uint8_t value) override { write_delays.push_back(value); }
  void SetLfAfterReceivedCr() override { ++lf_received; }
  void SetLfAfterSentCr() override { ++lf_sent; }
};

template <std::size_t N>
std::string Text(const std::array<std::uint8_t, N>& field) {
  // Reads up to the first zero, so the field must hold a terminator within its N bytes.
  return std::string(reinterpret_cast<const char*>(field.data()));
}

struct Parsed {
  RecordingTarget target;
  explicit Parsed(const std::string& file) {
    KvtiParser parser(target);
    parser.Reset();
    // The unsigned type keeps bytes from 0x80 up from turning negative on the way to Feed.
    for (unsigned char c : file) parser.Feed(c);
    parser.Finish();
  }
};

TEST(KvtiParserTest, OptionKeysTakeEffectWhereverTheyStand) {
  // Keys stand in mid-sentence, right after a letter and back to back, so neither a line start nor
  // a blank is needed before the star. The counters must be exactly 1: a key acts once.
  Parsed p("comment *C and *L\r\nx*S*J*K*V*Z*\r\n");
  const StartupSettings& s = p.target.settings;
  EXPECT_EQ(s.start_in_line_editor, 1);
  EXPECT_EQ(s.backlog_file_kept, 1);
  EXPECT_EQ(s.beep_off, 1);
  EXPECT_EQ(s.bright_background, 1);
  EXPECT_EQ(p.target.lf_received, 1);
  EXPECT_EQ(p.target.lf_sent, 1);
}

TEST(KvtiParserTest, ValuesComeFromTheNextLine) {
  Parsed p(
      "*P ignored rest\r\n*.PRG\r\n"
      "*U\r\n*.TXT\r\n"
      "*B\r\n*.BIN\r\n"
      "*D\r\nA:\\SHELL.EXE\r\n");
  const StartupSettings& s = p.target.settings;
  // The value line is taken as it is, even when it starts with "*".
  EXPECT_EQ(Text(s.program_pattern), "*.PRG");
  EXPECT_EQ(Text(s.upload_pattern), "*.TXT");
  EXPECT_EQ(Text(s.binary_pattern), "*.BIN");
  EXPECT_EQ(Text(s.shell_path), "A:\\SHELL.EXE");
}

TEST(KvtiParserTest, SingleCharacterValues) {
  Parsed p("*H\r\n5\r\n*A\r\n3\r\n*M\r\n2\r\n");
  EXPECT_EQ(p.target.write_delays, std::vector<int>{53});  // the digit's code
  // The colour stays the character '3', while the port below is stored as the number 2.
  EXPECT_EQ(p.target.settings.startup_colour, '3');
  EXPECT_EQ(p.target.settings.com_port, 2);

  // 7 is no port, and the result is COM1.
  Parsed other("*M\r\n7\r\n");
  EXPECT_EQ(other.target.settings.com_port, 1);
}

TEST(KvtiParserTest, LongValuesAreCutAndTheRestIsText) {
  // 25 characters: the first 19 are kept; the rest of the line is ordinary
  // text, where "*S" is a key again.
  Parsed p("*P\r\nABCDEFGHIJKLMNOPQRSTUVWXY*S\r\n");
  // S is the 19th letter; T to Y are dropped without spilling into another field.
  EXPECT_EQ(Text(p.target.settings.program_pattern), "ABCDEFGHIJKLMNOPQRS");
  EXPECT_EQ(p.target.settings.beep_off, 1);
}

TEST(KvtiParserTest, EmptyValueLineKeepsTheField) {
  Parsed p("*D\r\n\r\n*P\r\n\r\n");
  EXPECT_EQ(Text(p.target.settings.shell_path), "C:\\COMMAND.COM");
  EXPECT_EQ(Text(p.target.settings.program_pattern), "*");
}

TEST(KvtiParserTest, DosMenuTakesFourLinesEvenWhenAKeyFollowsEarly) {
  Parsed p("*E\r\nDIR\r\nTYPE KVTI\r\n*D\r\nA:\\X.EXE\r\n");
  const StartupSettings& s = p.target.settings;
  // Item 0 is not taken from the file. The four lines fill items 1 to 4, so "*D" becomes item 3
  // and the shell path keeps its default.
  EXPECT_EQ(Text(s.dos_menu_items[0]), "MS-DOS");
  EXPECT_EQ(Text(s.dos_menu_items[1]), "DIR");
  EXPECT_EQ(Text(s.dos_menu_items[2]), "TYPE KVTI");
  EXPECT_EQ(Text(s.dos_menu_items[3]), "*D");
  EXPECT_EQ(Text(s.dos_menu_items[4]), "A:\\X.EXE");
  EXPECT_EQ(Text(s.shell_path), "C:\\COMMAND.COM");
}

TEST(KvtiParserTest, SettingsStringIsHandedOverOncePerValue) {
  // The second *R has an empty value line and must cause no call, not a call with an empty string.
  Parsed p("*R\r\nB19200,C8,S1,PN,XH\r\n*R\r\n\r\n");
  EXPECT_EQ(p.target.settings_strings, std::vector<std::string>{"B19200,C8,S1,PN,XH"});
}

TEST(KvtiParserTest, IgnoredKeyEscapesWithBackslash) {
  // "\" takes the next byte as it is, so the escaped CR does not end the
  // value and "*S" falls inside it.
  Parsed p("*I\r\n\\\r*S\r\n*C");
  EXPECT_EQ(p.target.settings.beep_off, 0);
  EXPECT_EQ(p.target.settings.start_in_line_editor, 1);
}

TEST(KvtiParserTest, LastLineWithoutLineEndStillEndsItsValue) {
  // No CR follows the value, so it is still open after the last byte and Finish has to store it.
  Parsed p("*D\r\nA:\\X");
  EXPECT_EQ(Text(p.target.settings.shell_path), "A:\\X");
}

}  // namespace
}  // namespace kvt
