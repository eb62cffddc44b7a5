#include "host/absent_parts.h"

#include <gtest/gtest.h>

#include "host/clock/clock.h"
#include "host/lines/fake_line.h"
#include "host/machine/machine.h"

namespace kvt::host {
namespace {

TEST(AbsentPartsTest, TheStandInsDoNothingAndSaySo) {
  NoKeyboard keyboard;
  EXPECT_FALSE(keyboard.KeyWaiting());
  EXPECT_FALSE(keyboard.PeekKey().has_value());
  NoStatusDisplay status;
  status.SetStatusLine("shown nowhere");
  status.SetNotice("nor this");
  EXPECT_EQ(status.StatusColumns(), 80);
  NoPortOpener opener;
  EXPECT_EQ(opener.OpenPort(1), nullptr);
  EXPECT_FALSE(opener.error().empty()) << "start-up names why it cannot go on";
  EXPECT_TRUE(opener.ReacquireLine());
}

TEST(AbsentPartsTest, AGivenUartIsTheOneEveryPortOpens) {
  FakeClock clock;
  Machine machine(clock);
  FakeLine line(clock, false);
  Uart uart(machine, line, UartModel::k16550A, 0x3F8, 4);
  GivenUartOpener opener(uart);
  EXPECT_EQ(opener.OpenPort(1), &uart);
  EXPECT_EQ(opener.OpenPort(2), &uart);
  EXPECT_TRUE(opener.error().empty());
}

// A Shift-JIS line converts nothing: ASCII and half-width katakana have
// their codes, nothing else has one, and no width or JIS X 0212 table is
// there to look in.
TEST(AbsentPartsTest, TheShiftJisCharsetKnowsOnlyTheSingleBytes) {
  const ShiftJisCharset charset;
  EXPECT_EQ(charset.FromUnicode(U'A'), (ShiftJisCode{{'A', 0}, 1}));
  EXPECT_EQ(charset.FromUnicode(U'\uFF76'), (ShiftJisCode{{0xB6, 0}, 1}));
  EXPECT_EQ(charset.FromUnicode(U'\u65E5').size, 0);
  EXPECT_EQ(charset.PairToUnicode(0x93, 0xFA), 0U);
  EXPECT_EQ(charset.Width(U'\u65E5'), 0);
  EXPECT_EQ(charset.Jis0212(0xB0, 0xA1), 0U);
}

}  // namespace
}  // namespace kvt::host
