/*
 * Shows error listings on a console bench and reads back cells, attribute and cursor, once from a
 * listing built by hand and once from one that DosError makes out of the platform's error flags.
 */
#include <gtest/gtest.h>

#include "console/console_fixture.h"
#include "core/info_screens.h"
#include "platform/file_errors.h"

namespace kvt {
namespace {

TEST(ErrorListingTest, PlacesTheCursorAndPrintsThroughTheEngine) {
  testing::ConsoleBench b;
  ErrorListing listing{.row = 22, .column = 4};
  listing.texts[listing.count++] = testing::Bytes("\x1b[32mno error\x1b[33m\r\n");
  ShowErrorListing(b.sys, listing);
  EXPECT_EQ(b.Text(22, 4, 8), "no error");
  // The text keeps the colour of ESC[32m; the ESC[33m after it changes only current_attribute.
  EXPECT_EQ(b.video.At(22, 4).attr, 0x0A);
  EXPECT_EQ(b.sys.console.current_attribute, 0x0E);
  EXPECT_EQ(b.sys.console.cursor.row, 23);
  EXPECT_EQ(b.sys.console.cursor.column, 0);
}

// Listed flags go one a row, and the cursor ends under the last of them.
TEST(ErrorListingTest, ListedTextsGoOneARowAndTheCursorEndsUnderThem) {
  testing::ConsoleBench b;
  b.sys.console.active_window = b.sys.console.terminal_window;
  b.sys.platform.file_error_flags[2] = 1;
  b.sys.platform.file_error_flags[5] = 1;
  // Arguments 3 and 6 put the first text at row 2, column 5.
  ShowErrorListing(b.sys, DosError(b.sys, 3, 6));
  EXPECT_EQ(b.Text(2, 5, 7), "no file");
  EXPECT_EQ(b.Text(3, 5, 17), "access was denied");
  EXPECT_EQ(b.sys.console.cursor.row, 4);
  EXPECT_EQ(b.sys.console.cursor.column, 5);
}

}  // namespace
}  // namespace kvt
