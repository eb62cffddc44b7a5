/*
 * Checks both directions of the console as DOS sees it: key words queued in the fake keyboard come
 * back as single bytes, and a text ended by a dollar sign lands in video memory.
 */
#include "console/console_dos_console.h"

#include <gtest/gtest.h>

#include "console/console_fixture.h"

namespace kvt {
namespace {

TEST(ConsoleDosConsoleTest, KeysAsDosReadsThem) {
  testing::ConsoleBench b;
  ConsoleDosConsole console(b.sys);
  b.keyboard.Type(0x1E61);  // "a"
  b.keyboard.Type(0x3B00);  // F1: 0, then its scan code
  b.keyboard.Type(0x0088);  // a lead byte comes as it is
  EXPECT_EQ(console.ReadKeyNoEcho(), 'a');
  EXPECT_EQ(console.ReadKeyNoEcho(), 0);
  EXPECT_EQ(console.ReadKeyNoEcho(), 0x3B);
  EXPECT_EQ(console.ReadKeyNoEcho(), 0x88);
}

TEST(ConsoleDosConsoleTest, DollarTextReachesTheScreen) {
  testing::ConsoleBench b;
  ConsoleDosConsole console(b.sys);
  host::PosixDos dos(b.machine, {}, {}, &console);
  const std::uint8_t text[] = "\r\nPlease push$ not this";
  // sizeof less one drops the literal's closing zero. Column 11 is the length of "Please push":
  // nothing from the $ on is printed.
  dos.PrintDollarText(host::DosName(text, sizeof text - 1));
  EXPECT_EQ(b.Text(1, 0, 12), "Please push ");
  EXPECT_EQ(b.sys.console.cursor.row, 1);
  EXPECT_EQ(b.sys.console.cursor.column, 11);
}

}  // namespace
}  // namespace kvt
