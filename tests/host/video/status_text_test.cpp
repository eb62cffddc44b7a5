/*
 * Runs AppendFitted over a table of UTF-8 texts and column limits, checking both the appended text
 * and the returned width.
 */
#include "host/video/status_text.h"

#include <gtest/gtest.h>

#include <string>

namespace kvt::host {
namespace {

TEST(StatusTextTest, TextIsCutToWholeCharactersThatFitAndMadePrintable) {
  const struct Case {
    const char* what;
    std::string text;
    // The limit counts terminal columns, not bytes or characters: in "a日本" with 4 columns, a and 日
    // take 3, and 本 would need 5.
    int columns;
    bool pad;
    std::string out;
    // Columns taken by the text alone, without padding: "F1" padded to 5 still gives 2. Each byte
    // of a malformed sequence counts as one "?", while a well-formed C1 control gives a single "?"
    // for its two bytes.
    int used;
  } cases[] = {
      {.what = "fits", .text = "F1 menu", .columns = 10, .pad = false, .out = "F1 menu", .used = 7},
      {.what = "padded", .text = "F1", .columns = 5, .pad = true, .out = "F1   ", .used = 2},
      {.what = "cut", .text = "exec:bash -i", .columns = 4, .pad = true, .out = "exec", .used = 4},
      {.what = "wide", .text = "日本語", .columns = 6, .pad = false, .out = "日本語", .used = 6},
      {.what = "a wide character that does not fit whole",
       .text = "a日本",
       .columns = 4,
       .pad = true,
       .out = "a日 ",
       .used = 3},
      {.what = "half-width kana are narrow",
       .text = "ｶﾅ",
       .columns = 2,
       .pad = false,
       .out = "ｶﾅ",
       .used = 2},
      {.what = "controls",
       .text = "a\tb\x1b[m\x7f",
       .columns = 9,
       .pad = false,
       .out = "a?b?[m?",
       .used = 7},
      {.what = "a C1 control",
       .text = "x\xC2\x9By",
       .columns = 9,
       .pad = false,
       .out = "x?y",
       .used = 3},
      {.what = "malformed UTF-8",
       .text = "\xFF\xE6\x97z\xC0\xAF",
       .columns = 9,
       .pad = false,
       .out = "???z??",
       .used = 6},
      {.what = "a surrogate",
       .text = "\xED\xA0\x80",
       .columns = 9,
       .pad = false,
       .out = "???",
       .used = 3},
      {.what = "no room", .text = "abc", .columns = 0, .pad = true, .out = "", .used = 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The leading "<" shows that existing content is kept and appended to.
    std::string out = "<";
    EXPECT_EQ(AppendFitted(out, c.text, c.columns, c.pad), c.used);
    EXPECT_EQ(out, "<" + c.out);
  }
}

}  // namespace
}  // namespace kvt::host
