// "ED12" files of random bytes: start-up reads them into lines that hold
// only what a line may hold, and the editor sends and edits such lines
// without going past them.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "core/startup_rig.h"
#include "platform/file_slots.h"
#include "tools/ed12_reader.h"
#include "tools/twelve_line_rig.h"

namespace kvt::testing {
namespace {

std::string RandomBytes(std::mt19937& random, std::size_t size) {
  std::uniform_int_distribution<int> byte(0, 255);
  std::string out(size, '\0');
  for (char& c : out) c = static_cast<char>(byte(random));
  return out;
}

// Random bytes with few control bytes, so that most files run to many
// long lines instead of ending at the first 1Ah.
std::string MostlyText(std::mt19937& random, std::size_t size) {
  std::string out = RandomBytes(random, size);
  for (char& c : out) {
    const auto b = static_cast<std::uint8_t>(c);
    if (b == 0x1A || (b < 0x20 && b != '\r' && random() % 4 != 0)) c = 'a';
  }
  return out;
}

// Every line ends in a zero within its 58 bytes of text and holds no
// control byte before it.
void ExpectWellFormedLines(const System& sys) {
  for (int i = 0; i < kSendLineCount; ++i) {
    const auto& line = sys.editors.send_lines[static_cast<std::size_t>(i)];
    int length = 0;
    while (length < kSendLineSize && line[static_cast<std::size_t>(length)] != 0) {
      EXPECT_GE(line[static_cast<std::size_t>(length)], 0x20) << "line " << i + 1;
      ++length;
    }
    EXPECT_LE(length, kSendLineText) << "line " << i + 1;
  }
}

TEST(Ed12RandomTest, StartUpReadsRandomFilesIntoWellFormedLines) {
  std::mt19937 random(1216);
  for (int run = 0; run < 40; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    StartupRig rig;
    const std::size_t size = 1 + random() % 3000;
    rig.dir.Write("ED12", run % 2 == 0 ? RandomBytes(random, size) : MostlyText(random, size));
    ASSERT_TRUE(rig.Start());
    ExpectWellFormedLines(*rig.sys);
    EXPECT_EQ(SlotHandle(*rig.sys, kSlotLoader), 0);
  }
}

// F7 on random lines: twelve CRs, one for each line and none from the text
// (a line holds no CR and no escape stands for one), and no more bytes than
// the lines hold. Editing such a line keeps it well formed.
TEST(Ed12RandomTest, RandomLinesAreSentAndEditedWithinThemselves) {
  std::mt19937 random(612);
  for (int run = 0; run < 20; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    TwelveLineRig rig;
    ResetEd12Reader(rig.sys);
    for (char c : MostlyText(random, 1200)) {
      if (ReadEd12(rig.sys, static_cast<std::uint8_t>(c))) break;
    }
    std::size_t held = 0;
    for (int i = 1; i <= 12; ++i) held += rig.LineText(i).size();
    const std::string sent = rig.Run({kKeyF7});
    EXPECT_EQ(std::count(sent.begin(), sent.end(), '\r'), 12);
    EXPECT_LE(sent.size(), held + 12);

    const int line = 1 + static_cast<int>(random() % 12);
    rig.sys.editors.current_line = static_cast<std::uint8_t>(line);
    rig.Run(Join({{kKeyLeft, kKeyLeft, kKeyBackspace}, Chars("xyz"), {kKeyEnter}}));
    ExpectWellFormedLines(rig.sys);
  }
}

}  // namespace
}  // namespace kvt::testing
