#include "console/console_text_sink.h"

#include <gtest/gtest.h>

#include "console/console_fixture.h"

namespace kvt {
namespace {

TEST(ConsoleTextSinkTest, PlacesTheCursorAndPrintsThroughTheEngine) {
  testing::ConsoleBench b;
  ConsoleTextSink sink(b.sys);
  b.sys.platform.text_sink = &sink;
  TextSink& out = *b.sys.platform.text_sink;
  out.SetCursor(22, 4);
  out.PrintString(testing::Bytes("\x1b[32mno error\x1b[33m\r\n"));
  EXPECT_EQ(b.Text(22, 4, 8), "no error");
  EXPECT_EQ(b.video.At(22, 4).attr, 0x0A);
  EXPECT_EQ(b.sys.console.current_attribute, 0x0E);
  EXPECT_EQ(b.sys.console.cursor.row, 23);
  EXPECT_EQ(b.sys.console.cursor.column, 0);
}

}  // namespace
}  // namespace kvt
