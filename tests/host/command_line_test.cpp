/*
 * Checks how an argument list turns into the program's start-up choices. Most tests pass a list to
 * Parse, which calls ParseCommandLine, and then look at the outcome: on success its line holds the
 * parsed values, on a mistake line is empty and error holds the message. Two functions next to the
 * parser are called directly, SystemSettingsText for the settings string and UsageText for the
 * help. The tests share no state, so they can run in any order.
 */
#include "host/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kvt::host {
namespace {

// Takes the list by value so that it can put the program name in front, as argv[0]; Parse({}) thus
// passes a count of 1. The array has no null pointer after its last entry, so the parser must go
// by the count.
ParseOutcome Parse(std::vector<const char*> args) {
  args.insert(args.begin(), "kvt");
  return ParseCommandLine(static_cast<int>(args.size()), args.data());
}

TEST(CommandLineTest, DefaultsAndLineSpecs) {
  ParseOutcome none = Parse({});
  ASSERT_TRUE(none.line);
  EXPECT_EQ(none.line->com1, "/dev/ttyS0");
  EXPECT_EQ(none.line->com2, "/dev/ttyS1");

  // Covers both spellings of a value, as the next argument and after "=". The colons in
  // tcp:host:23 belong to the value.
  ParseOutcome both = Parse({"--line", "loopback", "--com2=tcp:host:23"});
  ASSERT_TRUE(both.line);
  EXPECT_EQ(both.line->com1, "loopback");
  EXPECT_EQ(both.line->com2, "tcp:host:23");
}

TEST(CommandLineTest, OptionsAndProgramArguments) {
  // The lone "-" is a value here, not an option. TEST is the first argument that is neither option
  // nor value, so option parsing ends there: the second --keys must not replace "-" in keys_file.
  ParseOutcome p = Parse({"--headless", "--keys", "-", "--screen-dump", "out.txt", "--timeout",
                          "2.5", "--uart", "8250", "--drive", "a=/tmp/x", "TEST", "--keys", "y"});
  ASSERT_TRUE(p.line) << p.error;
  const CommandLine& cl = *p.line;
  EXPECT_TRUE(cl.headless);
  EXPECT_EQ(cl.keys_file, "-");
  EXPECT_EQ(cl.screen_dump, "out.txt");
  ASSERT_TRUE(cl.timeout_seconds);
  EXPECT_DOUBLE_EQ(*cl.timeout_seconds, 2.5);
  EXPECT_EQ(cl.uart, UartModel::k8250);
  EXPECT_FALSE(cl.settings);
  ASSERT_EQ(cl.drives.size(), 1u);
  // The drive was given as a lower-case "a"; the letter is stored in upper case.
  EXPECT_EQ(cl.drives[0].letter, 'A');
  EXPECT_EQ(cl.drives[0].directory, "/tmp/x");
  // Everything after the program name is its own.
  EXPECT_EQ(cl.arguments, (std::vector<std::string>{"TEST", "--keys", "y"}));
}

TEST(CommandLineTest, SettingsAreKeptAsGivenForTheSystemToRead) {
  ParseOutcome p = Parse({"--settings", "B19200,C7,S2,PYE"});
  ASSERT_TRUE(p.line) << p.error;
  EXPECT_EQ(p.line->settings, "B19200,C7,S2,PYE");
  // The full rate 115200 becomes the system's five characters; the rest
  // stays as given, malformed or not.
  const struct {
    const char* given;
    const char* system;
  } cases[] = {
      {.given = "B115200,C8,S1,PN,XH", .system = "B11520,C8,S1,PN,XH"},
      {.given = "C8,B115200", .system = "C8,B11520"},
      {.given = "B11520", .system = "B11520"},
      {.given = "B1152000", .system = "B1152000"},
      {.given = "B9600,,C8,", .system = "B9600,,C8,"},
  };
  // Only a whole field between commas is replaced, wherever it stands: B1152000 begins with
  // B115200 yet stays, and empty fields keep their commas.
  for (const auto& c : cases) EXPECT_EQ(SystemSettingsText(c.given), c.system) << c.given;
}

TEST(CommandLineTest, KeyCodesAreTheSystemsUnlessVtIsAsked) {
  struct Case {
    std::vector<const char*> args;
    KeyCodeChoice codes;
  };
  // The last choice given wins, and --vt counts as one: "--vt --key-codes dos" ends with the DOS
  // codes.
  const Case cases[] = {
      {.args = {}, .codes = KeyCodeChoice::kDos},
      {.args = {"--key-codes", "vt"}, .codes = KeyCodeChoice::kVt},
      {.args = {"--key-codes=vt"}, .codes = KeyCodeChoice::kVt},
      {.args = {"--key-codes", "vt", "--key-codes", "dos"}, .codes = KeyCodeChoice::kDos},
      {.args = {"--vt"}, .codes = KeyCodeChoice::kVt},
      {.args = {"--vt", "--key-codes", "dos"}, .codes = KeyCodeChoice::kDos},
  };
  for (const Case& c : cases) {
    ParseOutcome p = Parse(c.args);
    ASSERT_TRUE(p.line) << p.error;
    EXPECT_EQ(p.line->key_codes, c.codes) << c.args.size();
  }
}

TEST(CommandLineTest, TheLineIsShiftJisUnlessAnotherEncodingIsAsked) {
  struct Case {
    std::vector<const char*> args;
    EncodingChoice encoding;
  };
  // --vt also moves the encoding to UTF-8, but an --encoding after it still decides.
  const Case cases[] = {
      {.args = {}, .encoding = EncodingChoice::kShiftJis},
      {.args = {"--encoding", "utf-8"}, .encoding = EncodingChoice::kUtf8},
      {.args = {"--encoding=euc-jp"}, .encoding = EncodingChoice::kEucJp},
      {.args = {"--encoding", "utf-8", "--encoding", "sjis"},
       .encoding = EncodingChoice::kShiftJis},
      {.args = {"--vt"}, .encoding = EncodingChoice::kUtf8},
      {.args = {"--vt", "--encoding", "euc-jp"}, .encoding = EncodingChoice::kEucJp},
  };
  for (const Case& c : cases) {
    ParseOutcome p = Parse(c.args);
    ASSERT_TRUE(p.line) << p.error;
    EXPECT_EQ(p.line->encoding, c.encoding) << c.args.size();
  }
}

TEST(CommandLineTest, MistakesAreReported) {
  struct Case {
    std::vector<const char*> args;
    const char* error;
  };
  // A value that is absent and one that is empty get different messages, as the two --settings
  // cases show. "-1" is read as the value of --timeout and then refused, not taken for an option.
  const Case cases[] = {
      {{"--bogus"}, "unknown option --bogus"},
      {{"--line"}, "option --line needs a value"},
      {{"--uart", "16450"}, "--uart wants 8250 or 16550, not '16450'"},
      {{"--drive", "C:/tmp"}, "--drive wants X=DIR, not 'C:/tmp'"},
      {{"--timeout", "soon"}, "--timeout wants a number of seconds, not 'soon'"},
      {{"--timeout", "-1"}, "--timeout wants a number of seconds, not '-1'"},
      {{"--settings", ""}, "option --settings needs a settings string"},
      {{"--settings"}, "option --settings needs a value"},
      {{"--key-codes", "VT100"}, "--key-codes wants dos or vt, not 'VT100'"},
      {{"--key-codes"}, "option --key-codes needs a value"},
      {{"--encoding", "utf8"}, "--encoding wants sjis, utf-8 or euc-jp, not 'utf8'"},
  };
  for (const Case& c : cases) {
    ParseOutcome p = Parse(c.args);
    EXPECT_FALSE(p.line) << c.error;
    EXPECT_EQ(p.error, c.error);
  }
}

// A newcomer finds the way out in --help: the menu key, Ctrl-\\ and Z,
// and the first session of the README last.
TEST(CommandLineTest, UsageTellsTheWayOutAndTheFirstSession) {
  const std::string text = UsageText();
  std::vector<std::string> lines;
  // Cuts the text after each newline: for "a\nb\n" the start goes 0, 2, 4, and 4 is the size, so
  // the final newline adds no empty line.
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  for (const char* named :
       {"F1 opens the menu", "Ctrl-\\", "Z, then 1", "--settings TEXT", "pipe:COMMAND", "pty:PATH",
        "--key-codes dos|vt", "--encoding sjis|utf-8|euc-jp", "--vt"}) {
    EXPECT_NE(text.find(named), std::string::npos) << named;
  }
  // It reads whole in the 80 columns of the terminal it is shown in.
  for (const std::string& line : lines) EXPECT_LE(line.size(), 80u) << line;
  ASSERT_GE(lines.size(), 2u);
  // The subtraction below is unsigned: with two lines, size() - 3 would wrap to a huge index, so
  // the test has to stop here first.
  ASSERT_GE(lines.size(), 3u);
  const std::string last = lines[lines.size() - 3] + lines[lines.size() - 2] + lines.back();
  EXPECT_NE(last.find("scripts/run-kvt --line 'exec:bash -i'"), std::string::npos);
  EXPECT_NE(last.find("--vt"), std::string::npos);
}

}  // namespace
}  // namespace kvt::host
