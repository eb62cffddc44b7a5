// The file-name prompt on real files: the 8.3 checks per kind, the pattern
// buffers, the recall of a cancelled binary prompt, names that are no DOS
// names at all, and the window of a pattern that matches nothing.
#include "tools/file_name_prompt.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tools/prompt_bench.h"

namespace kvt::testing {
namespace {

// Each test queues its keys first and then calls PromptFileName, which runs the whole dialogue
// inside that one call and returns the length of the name, or 0 when there is none. What is left
// on the screen, in the pattern buffers and in the speaker's count is checked afterwards. What
// shows only while the prompt waits is checked from the keyboard's on_take callback. Two tables
// cover accepted and refused names on a new bench per case. Some of the single tests call the
// prompt several times on one bench, so their calls depend on what the earlier ones left behind
// and must keep their order.
constexpr const char* kWrong = " Input file name is wrong";

struct NameCase {
  // Becomes the last part of the test's name in GoogleTest, so it must be unique in the table and
  // hold only letters, digits and underscores.
  const char* name;
  FileNameKind kind;
  // A std::string rather than a literal pointer, so that cases can be built by repetition and can
  // hold bytes above 7Fh.
  std::string typed;
  bool wrong;
  std::string result;  // the name when it is accepted
};

// The text each kind offers on a new bench, before any name has been confirmed or cancelled. The
// last two kinds leave the switch and start empty.
std::string StartingText(FileNameKind kind) {
  switch (kind) {
    case FileNameKind::kProgram:
      // No dot here: this kind refuses an extension, as the MY.PRG case below shows.
      return "*";
    case FileNameKind::kTextUpload:
    case FileNameKind::kBinaryUpload:
      return "*.*";
    case FileNameKind::kBinaryDownload:
    case FileNameKind::kPlain:
      break;
  }
  return "";
}

class NameCheckTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(NameCheckTest, AcceptsOrRefusesTheTypedName) {
  const NameCase& c = GetParam();
  PromptBench b;
  b.TypeName(c.typed);
  // A refused name does not end the prompt, it only starts it again. Without this further key the
  // call would still be waiting for input.
  if (c.wrong) b.keyboard.Type(kKeyEsc);
  const int length = PromptFileName(b.sys, c.kind);
  if (c.wrong) {
    // The zero comes from the Esc that left the second round, not from the refusal itself.
    EXPECT_EQ(length, 0);
    EXPECT_TRUE(b.Row(2).starts_with(kWrong)) << b.Row(2);
    EXPECT_GE(b.speaker.beeps(), 1);
    // The input line was blanked and the prompt began again with its
    // starting text.
    const std::string start = StartingText(c.kind);
    // Padding the expected text to eight cells also proves that the rest of the typed name is
    // gone: for "*.*" the three characters must be followed by five blanks.
    EXPECT_EQ(b.Text(1, 1, 8), start + std::string(8 - start.size(), ' '));
  } else {
    EXPECT_EQ(b.Name(), c.result);
    // The length counts bytes, not characters: the kanji case below is one two-byte character plus
    // ".TXT", which makes 6.
    EXPECT_EQ(length, static_cast<int>(c.result.size()));
    EXPECT_FALSE(b.Row(2).starts_with(kWrong));
    EXPECT_EQ(b.speaker.beeps(), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Names, NameCheckTest,
    ::testing::Values(NameCase{.name = "EightAndThree",
                               .kind = FileNameKind::kPlain,
                               .typed = "ABCDEFGH.TXT",
                               .wrong = false,
                               .result = "ABCDEFGH.TXT"},
                      NameCase{.name = "NineLetterBase",
                               .kind = FileNameKind::kPlain,
                               .typed = "ABCDEFGHI.TXT",
                               .wrong = true,
                               .result = ""},
                      NameCase{.name = "FourLetterExtension",
                               .kind = FileNameKind::kPlain,
                               .typed = "A.TEXT",
                               .wrong = true,
                               .result = ""},
                      NameCase{.name = "NoBase",
                               .kind = FileNameKind::kPlain,
                               .typed = ".TXT",
                               .wrong = true,
                               .result = ""},
                      NameCase{.name = "DotsInDirectoryParts",
                               .kind = FileNameKind::kPlain,
                               .typed = "..\\DATA.OLD\\A.TXT",
                               .wrong = false,
                               .result = "..\\DATA.OLD\\A.TXT"},
                      NameCase{.name = "LongDirectoryNineLetterFile",
                               .kind = FileNameKind::kPlain,
                               .typed = "C:\\A\\ABCDEFGHI",
                               .wrong = true,
                               .result = ""},
                      NameCase{.name = "SlashesBeforeTheFilePart",
                               .kind = FileNameKind::kPlain,
                               .typed = "/tmp/logs/a.log",
                               .wrong = false,
                               .result = "/tmp/logs/a.log"},
                      NameCase{.name = "SlashesBeforeANineLetterFile",
                               .kind = FileNameKind::kPlain,
                               .typed = "/tmp/x/ABCDEFGHI",
                               .wrong = true,
                               .result = ""},
                      NameCase{.name = "ProgramDirectoryWithDotBehindASlash",
                               .kind = FileNameKind::kProgram,
                               .typed = "old.dir/myprog",
                               .wrong = false,
                               .result = "old.dir/myprog"},
                      NameCase{.name = "DriveOnlyBeforeTheFilePart",
                               .kind = FileNameKind::kPlain,
                               .typed = "C:LOG.TXT",
                               .wrong = false,
                               .result = "C:LOG.TXT"},
                      NameCase{.name = "StarRefusedForTheLog",
                               .kind = FileNameKind::kPlain,
                               .typed = "LOG*.TXT",
                               .wrong = true,
                               .result = ""},
                      NameCase{.name = "QuestionRefusedForABinaryDownload",
                               .kind = FileNameKind::kBinaryDownload,
                               .typed = "A?.BIN",
                               .wrong = true,
                               .result = ""},
                      NameCase{.name = "ProgramAsTyped",
                               .kind = FileNameKind::kProgram,
                               .typed = "MYPROG",
                               .wrong = false,
                               .result = "MYPROG"},
                      NameCase{.name = "ProgramWithOptions",
                               .kind = FileNameKind::kProgram,
                               .typed = "MYPR,RE",
                               .wrong = false,
                               .result = "MYPR,RE"},
                      NameCase{.name = "ProgramWithExtension",
                               .kind = FileNameKind::kProgram,
                               .typed = "MY.PRG",
                               .wrong = true,
                               .result = ""},
                      NameCase{.name = "ProgramDirectoryWithDot",
                               .kind = FileNameKind::kProgram,
                               .typed = "OLD.DIR\\MYPROG",
                               .wrong = false,
                               .result = "OLD.DIR\\MYPROG"},
                      // A trail byte of 5Ch is part of the character, not a separator:
                      // 95h 5Ch is the kanji for "table".
                      NameCase{.name = "ShiftJisTrailBackslash",
                               .kind = FileNameKind::kPlain,
                               .typed = "\x95\x5C.TXT",
                               .wrong = false,
                               .result = "\x95\x5C.TXT"},
                      // The field takes 57 bytes of the 200; no base name is that long.
                      NameCase{.name = "TwoHundredCharacters",
                               .kind = FileNameKind::kPlain,
                               .typed = std::string(200, 'A'),
                               .wrong = true,
                               .result = ""},
                      NameCase{.name = "TwoHundredWithDirectories",
                               .kind = FileNameKind::kTextUpload,
                               .typed = std::string(100, '\\') + std::string(100, 'B'),
                               .wrong = true,
                               .result = ""}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return info.param.name; });

// Bytes that only a settings file can put into a pattern buffer: the
// prompt offers them and refuses them when confirmed.
struct PresetCase {
  const char* name;
  // Copied into the pattern buffer without a length check, so it has to be shorter than
  // kPatternSize.
  std::string preset;
};

class MalformedPatternTest : public ::testing::TestWithParam<PresetCase> {};

TEST_P(MalformedPatternTest, IsRefusedAsAWrongName) {
  PromptBench b;
  std::array<std::uint8_t, kPatternSize>& pattern = b.sys.startup.upload_pattern;
  // Clears the default "*.*" first. Otherwise the two bytes of the "Delete" case would leave the
  // old third character standing behind them.
  pattern.fill(0);
  std::memcpy(pattern.data(), GetParam().preset.data(), GetParam().preset.size());
  // Enter confirms the offered bytes unedited, which is what brings on the refusal. Esc then
  // leaves the prompt that has started again.
  b.keyboard.Type(kKeyEnter);
  b.keyboard.Type(kKeyEsc);
  EXPECT_EQ(PromptFileName(b.sys, FileNameKind::kTextUpload), 0);
  EXPECT_TRUE(b.Row(2).starts_with(kWrong)) << b.Row(2);
}

// The last two cases break a double-byte character: the lead byte 95h is followed by a control
// byte or a blank, neither of which can be a trail byte.
INSTANTIATE_TEST_SUITE_P(
    Patterns, MalformedPatternTest,
    ::testing::Values(PresetCase{.name = "ControlByte", .preset = "A\x01.TXT"},
                      PresetCase{.name = "Delete", .preset = "A\x7F"},
                      PresetCase{.name = "LeadWithoutTrail", .preset = "\x95\x01.TXT"},
                      PresetCase{.name = "LeadBeforeBlank", .preset = "AB\x95 .TXT"}),
    [](const ::testing::TestParamInfo<PresetCase>& info) { return info.param.name; });

// The starting text is offered for CR: a character typed before any other
// key takes its place, while an editing key first keeps it to edit.
struct StartingTextCase {
  const char* name;
  std::string pattern;                // what the text-upload prompt starts with
  std::vector<std::uint16_t> before;  // keys typed before the text
  std::string typed;                  // then these characters, then CR
  std::string result;
  bool from_list = false;  // CR led to the list, where CR picks the first entry
};

class StartingTextTest : public ::testing::TestWithParam<StartingTextCase> {};

TEST_P(StartingTextTest, IsReplacedByTypingAndKeptByEditingKeys) {
  const StartingTextCase& c = GetParam();
  PromptBench b;
  b.dir.Write("A.TXT", "a");
  b.dir.Write("B.TXT", "b");
  std::array<std::uint8_t, kPatternSize>& pattern = b.sys.startup.upload_pattern;
  pattern.fill(0);
  std::memcpy(pattern.data(), c.pattern.data(), c.pattern.size());
  for (const std::uint16_t key : c.before) b.keyboard.Type(key);
  b.keyboard.Type(c.typed);
  b.keyboard.Type(kKeyEnter);
  if (c.from_list) b.keyboard.Type(kKeyEnter);
  // A name that came out wrong ends in a cancel rather than a wait for keys.
  b.keyboard.Type(kKeyEsc);
  EXPECT_EQ(PromptFileName(b.sys, FileNameKind::kTextUpload), static_cast<int>(c.result.size()));
  EXPECT_EQ(b.Name(), c.result);
  EXPECT_EQ(FileNameFromList(b.sys), c.from_list);
  EXPECT_FALSE(b.Row(2).starts_with(kWrong)) << b.Row(2);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, StartingTextTest,
    ::testing::Values(StartingTextCase{.name = "TypedNameReplacesThePattern",
                                       .pattern = "*.*",
                                       .before = {},
                                       .typed = "up.bin",
                                       .result = "up.bin"},
                      // 表 (95h 5Ch): the lead byte of a pair replaces the pattern too.
                      StartingTextCase{.name = "DoubleByteCharacterReplacesThePattern",
                                       .pattern = "*.*",
                                       .before = {},
                                       .typed = "\x95\x5C.TXT",
                                       .result = "\x95\x5C.TXT"},
                      StartingTextCase{.name = "TypedNameReplacesAPlainName",
                                       .pattern = "LOG.TXT",
                                       .before = {},
                                       .typed = "B.TXT",
                                       .result = "B.TXT"},
                      StartingTextCase{.name = "CrOnThePatternOpensTheList",
                                       .pattern = "*.TXT",
                                       .before = {},
                                       .typed = "",
                                       .result = "A.TXT",
                                       .from_list = true},
                      StartingTextCase{.name = "LeftThenACharacterInsertsBeforeTheLast",
                                       .pattern = "DATA.TT",
                                       .before = {kKeyLeft},
                                       .typed = "X",
                                       .result = "DATA.TXT"},
                      StartingTextCase{.name = "BackspaceThenCharactersEditTheEnd",
                                       .pattern = "DATA.TX",
                                       .before = {kKeyBackspace},
                                       .typed = "XT",
                                       .result = "DATA.TXT"},
                      StartingTextCase{.name = "RightAtTheEndThenCharactersAppend",
                                       .pattern = "DATA.TX",
                                       .before = {kKeyRight},
                                       .typed = "T",
                                       .result = "DATA.TXT"},
                      StartingTextCase{
                          .name = "DeleteThenCharactersEdit",
                          .pattern = "*.TXT",
                          .before = {kKeyLeft, kKeyLeft, kKeyLeft, kKeyLeft, kKeyLeft, kKeyDelete},
                          .typed = "B",
                          .result = "B.TXT"},
                      // Home empties the field; what is typed then starts the name.
                      StartingTextCase{.name = "HomeThenCharactersStartAfresh",
                                       .pattern = "DATA.TXT",
                                       .before = {kKeyHome},
                                       .typed = "A.TXT",
                                       .result = "A.TXT"}),
    [](const ::testing::TestParamInfo<StartingTextCase>& info) { return info.param.name; });

TEST(FileNamePromptTest, APromptBegunAgainAfterAWrongNameOffersItsPatternToReplace) {
  PromptBench b;
  b.keyboard.Type(std::string_view("ABCDEFGHIJ.TXT"));
  b.keyboard.Type(kKeyEnter);
  b.keyboard.Type(std::string_view("UP.BIN"));
  b.keyboard.Type(kKeyEnter);
  EXPECT_EQ(PromptFileName(b.sys, FileNameKind::kBinaryUpload), 6);
  EXPECT_EQ(b.Name(), "UP.BIN");
  EXPECT_TRUE(b.Row(2).starts_with(kWrong)) << b.Row(2);
}

TEST(FileNamePromptTest, ControlKeysTypedNeverReachTheName) {
  PromptBench b;
  b.keyboard.Type(kKeyHome);
  // The literal is split before "B" because \x1FB would be read as one hexadecimal escape. Of the
  // five bytes only the two letters may arrive, hence the length 2 below.
  b.keyboard.Type(
      std::string_view("A\x01\x07\x1F"
                       "B",
                       5));
  b.keyboard.Type(kKeyEnter);
  EXPECT_EQ(PromptFileName(b.sys, FileNameKind::kPlain), 2);
  EXPECT_EQ(b.Name(), "AB");
}

TEST(FileNamePromptTest, ConfirmedNamesBecomeTheNextStartingTextPerKind) {
  PromptBench b;
  b.dir.Write("A.TXT", "a");
  b.dir.Write("B.PRG", "b");
  b.TypeName("A.TXT");
  EXPECT_EQ(PromptFileName(b.sys, FileNameKind::kTextUpload), 5);
  EXPECT_EQ(PatternText(b.sys.startup.upload_pattern), "A.TXT");
  // Confirming an upload name changes that kind's buffer alone; the other two keep their defaults.
  EXPECT_EQ(PatternText(b.sys.startup.program_pattern), "*");
  EXPECT_EQ(PatternText(b.sys.startup.binary_pattern), "*.*");

  // CR alone confirms the starting text.
  b.keyboard.Type(kKeyEnter);
  EXPECT_EQ(PromptFileName(b.sys, FileNameKind::kTextUpload), 5);
  EXPECT_EQ(b.Name(), "A.TXT");

  // The program prompt starts with "*" and lists B.PRG alone.
  b.keyboard.Type(kKeyEnter);
  b.keyboard.on_take = [&b](int number, std::uint16_t) {
    if (number == 2) {
      EXPECT_EQ(b.Text(0, 0, 14), " Program Start");
      EXPECT_EQ(b.Highlighted(), "B.PRG");
    }
  };
  // The first Enter confirms the "*" and brings up the list, the second takes the highlighted
  // entry. The name returned is therefore the file's, not the pattern's.
  b.keyboard.Type(kKeyEnter);
  EXPECT_EQ(PromptFileName(b.sys, FileNameKind::kProgram), 5);
  EXPECT_EQ(b.Name(), "B.PRG");
  EXPECT_TRUE(FileNameFromList(b.sys));

  // A typed name too long for the 20-byte buffer leaves the one before.
  b.TypeName("DIR1\\DIR2\\DIR3\\A.TXT");
  EXPECT_EQ(PromptFileName(b.sys, FileNameKind::kTextUpload), 20);
  EXPECT_EQ(PatternText(b.sys.startup.upload_pattern), "A.TXT");
  EXPECT_FALSE(FileNameFromList(b.sys));
}

TEST(FileNamePromptTest, ACancelledBinaryPromptOffersItsTextAgainPerDirection) {
  PromptBench b;
  b.keyboard.Type(std::string_view("GET.BIN"));
  b.keyboard.Type(kKeyEsc);
  EXPECT_EQ(PromptFileName(b.sys, FileNameKind::kBinaryDownload), 0);
  // The typed text is kept for the next prompt only; the current file name stays empty after a
  // cancel.
  EXPECT_EQ(b.sys.platform.current_file_name.length, 0);

  // The upload direction starts with its pattern, "*.*", not the download's text.
  b.keyboard.Type(kKeyBackspace);
  b.keyboard.Type(kKeyBackspace);
  b.keyboard.Type(kKeyBackspace);
  b.keyboard.Type(std::string_view("PUT.BIN"));
  b.keyboard.Type(kKeyEnter);
  EXPECT_EQ(PromptFileName(b.sys, FileNameKind::kBinaryUpload), 7);
  EXPECT_EQ(b.Name(), "PUT.BIN");

  // Enter alone is enough: the text cancelled in the first call is offered again, untouched by the
  // upload prompt in between.
  b.keyboard.Type(kKeyEnter);
  EXPECT_EQ(PromptFileName(b.sys, FileNameKind::kBinaryDownload), 7);
  EXPECT_EQ(b.Name(), "GET.BIN");

  // Confirmed, the download starts empty again: CR gives no name.
  b.keyboard.Type(kKeyEnter);
  EXPECT_EQ(PromptFileName(b.sys, FileNameKind::kBinaryDownload), 0);
  EXPECT_EQ(b.Name(), "");
  // An empty line counts as no name rather than a wrong one, so the prompt ends without the
  // message and needs no Esc.
  EXPECT_FALSE(b.Row(2).starts_with(kWrong));
}

TEST(FileNamePromptTest, APatternMatchingNothingShowsNoCorrespondence) {
  PromptBench b;
  // The directory holds a file, so the empty result comes from the pattern and not from an empty
  // directory.
  b.dir.Write("A.TXT", "a");
  b.TypeName("*.XYZ");
  b.keyboard.on_take = [&b](int number, std::uint16_t) {
    if (number == 8) {
      EXPECT_EQ(b.Text(0, 0, 11), "hit any key");
      EXPECT_EQ(b.Text(1, 1, 17), "no correspondence");
      // Attr counts columns from 0, so cell 19 is column 20, the last one of the window, and cell
      // 20 is the first one outside it.
      EXPECT_EQ(b.Attr(2, 19), 0x30);  // black on cyan, columns 1 to 20
      EXPECT_NE(b.Attr(2, 20), 0x30);
    }
  };
  // Answers the "hit any key" window, after which the prompt gives up with length 0.
  b.keyboard.Type('q');
  EXPECT_EQ(PromptFileName(b.sys, FileNameKind::kTextUpload), 0);
  EXPECT_EQ(b.speaker.beeps(), 1);
  // A pattern is remembered once confirmed, even though it matched no file.
  EXPECT_EQ(PatternText(b.sys.startup.upload_pattern), "*.XYZ");
}

TEST(FileNamePromptTest, TheCursorIsHiddenOnlyWhileThePromptRuns) {
  // Both starting states are needed: a prompt that simply showed the cursor at its end would pass
  // the first round and fail the second.
  for (const bool hidden_before : {false, true}) {
    PromptBench b;
    if (hidden_before) HideCursor(b.sys);
    // Runs at each key taken, so the cursor is checked throughout the typing and not just once.
    b.keyboard.on_take = [&b](int, std::uint16_t) { EXPECT_TRUE(b.sys.console.cursor_hidden); };
    b.TypeName("A.TXT");
    PromptFileName(b.sys, FileNameKind::kPlain);
    EXPECT_EQ(b.sys.console.cursor_hidden, hidden_before);
  }
}

}  // namespace
}  // namespace kvt::testing
