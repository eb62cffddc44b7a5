/*
 * Checks the DOS-style console calls on a fake keyboard and headless video memory: how keys are
 * split into bytes, and where printed text lands.
 */
#include "console/dos_console.h"

#include <gtest/gtest.h>

#include "console/console_fixture.h"

namespace kvt {
namespace {

TEST(DosConsoleTest, KeysAsDosReadsThem) {
  testing::ConsoleBench b;
  b.keyboard.Type(0x1E61);  // "a"
  b.keyboard.Type(0x3B00);  // F1: 0, then its scan code
  b.keyboard.Type(0x0088);  // a lead byte comes as it is
  EXPECT_EQ(DosReadKeyNoEcho(b.sys), 'a');
  EXPECT_EQ(DosReadKeyNoEcho(b.sys), 0);
  EXPECT_EQ(DosReadKeyNoEcho(b.sys), 0x3B);
  EXPECT_EQ(DosReadKeyNoEcho(b.sys), 0x88);
}

TEST(DosConsoleTest, DollarTextAndChildOutputReachTheScreen) {
  testing::ConsoleBench b;
  const std::uint8_t text[] = "\r\nPlease push$ not this";
  DosPrintDollarText(b.sys, std::span(text, sizeof text - 1));
  EXPECT_EQ(b.Text(1, 0, 12), "Please push ");
  // CR LF leads to row 1 and the eleven letters end at column 11; the dollar sign stops the output
  // and is not drawn.
  EXPECT_EQ(b.sys.console.cursor.row, 1);
  EXPECT_EQ(b.sys.console.cursor.column, 11);

  // Output goes on from row 1, column 11, so the leading CR LF puts a.txt on row 2. Here a dollar
  // sign is plain text.
  TerminalChildOutput output(b.sys);
  const std::uint8_t listing[] = "\r\na.txt\r\nb$c";
  output.Write(std::span(listing, sizeof listing - 1));
  EXPECT_EQ(b.Text(2, 0, 5), "a.txt");
  EXPECT_EQ(b.Text(3, 0, 3), "b$c");
}

}  // namespace
}  // namespace kvt
