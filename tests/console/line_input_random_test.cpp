// Random editing sessions on the line input editor: whatever the keys, the
// text fits its field, holds no control byte and no half character, and the
// screen shows exactly the text with the cursor on its index.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>

#include "console/line_input.h"
#include "console/screen.h"
#include "platform/strings.h"
#include "widgets/dialog_bench.h"

namespace kvt {
namespace {

using testing::DialogBench;

constexpr int kRow = 24;
constexpr int kColumn = 4;

std::uint16_t RandomKey(std::mt19937& rng, DialogBench& b) {
  const std::uint16_t editing[] = {
      testing::kKeyBackspace,
      testing::kKeyLeft,
      testing::kKeyRight,
      testing::kKeyDelete,
      testing::kKeyHome,
      testing::kKeyEsc,
      0x01,
      0x09,
      testing::kKeyUp,
      testing::kKeyDown,
      testing::kKeyF1,
      0x1D,
  };
  const int pick = static_cast<int>(rng() % 10);
  if (pick < 4) return static_cast<std::uint16_t>(0x20 + rng() % 0x5F);  // ASCII
  if (pick < 5) return static_cast<std::uint16_t>(0xA1 + rng() % 0x3F);  // half-width kana
  if (pick < 7) {
    // A double-byte character: lead 81h-9Fh or E0h-FCh, trail 40h-FCh but 7Fh.
    const std::uint8_t lead = rng() % 2 ? static_cast<std::uint8_t>(0x81 + rng() % 0x1F)
                                        : static_cast<std::uint8_t>(0xE0 + rng() % 0x1D);
    std::uint8_t trail = static_cast<std::uint8_t>(0x40 + rng() % 0xBD);
    if (trail == 0x7F) trail = 0x80;
    b.keyboard.Type(lead);
    return trail;
  }
  return editing[rng() % std::size(editing)];
}

TEST(LineInputRandomTest, TextAndScreenStayConsistent) {
  std::mt19937 rng(20010401);
  for (int session = 0; session < 400; ++session) {
    DialogBench b;
    const int field = 2 + static_cast<int>(rng() % 30);
    SCOPED_TRACE("session " + std::to_string(session) + ", field " + std::to_string(field));
    std::array<std::uint8_t, 130> text{};
    const int keys = static_cast<int>(rng() % 60);
    for (int i = 0; i < keys; ++i) {
      const std::uint16_t key = RandomKey(rng, b);
      b.keyboard.Type(key);
      // ESC and 1Dh take the next key with them ("D" deletes, any other
      // is taken as itself); a CR would then be a plain control byte.
      if (key == testing::kKeyEsc || key == 0x1D) {
        switch (rng() % 3) {
          case 0:
            b.keyboard.Type('D');
            break;
          case 1:
            b.keyboard.Type('x');
            break;
          default:
            b.keyboard.Type(0x93);  // 日
            b.keyboard.Type(0xFA);
            break;
        }
      }
    }
    b.keyboard.Type(testing::kKeyEnter);
    SetCursor(b.sys, kRow, kColumn);
    const LineInputResult r =
        LineInput(b.sys, LineInputSettings{}, text.data(), 0, field, true, false);
    ASSERT_EQ(r.last_key, 0x0D);
    ASSERT_LE(r.length, field - 1);
    ASSERT_LE(r.cursor_index, r.length);
    ASSERT_EQ(text[r.length], 0);
    for (int i = 0; i < r.length; ++i) {
      ASSERT_GE(text[i], 0x20) << i;
      ASSERT_EQ(b.video.At(kRow, kColumn + i).ch, text[i]) << i;
    }
    for (int i = r.length; i < field; ++i) {
      ASSERT_EQ(b.video.At(kRow, kColumn + i).ch, ' ') << i;
    }
    if (r.length > 0) {
      ASSERT_NE(ByteClass(b.sys, text.data(), r.length - 1), ByteKind::kLead);
    }
    if (r.cursor_index > 0 && r.cursor_index < r.length) {
      ASSERT_NE(ByteClass(b.sys, text.data(), r.cursor_index), ByteKind::kTrail)
          << "the cursor stands inside a character";
    }
    ASSERT_EQ(b.sys.console.cursor.column, kColumn + r.cursor_index);
  }
}

}  // namespace
}  // namespace kvt
