// The system's Shift-JIS text on its way to a line in UTF-8 or EUC-JP: typed
// keys and the stored send lines go out in the line's encoding, a stand-in
// for a character the system cannot hold is not sent, and a Shift-JIS line
// gets the bytes as they are.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/terminal_loop.h"
#include "host/shift_jis_tables.h"
#include "host/video/line_charset.h"
#include "serial/send_key.h"
#include "tools/twelve_line_editor.h"
#include "widgets/dialog_bench.h"

namespace kvt {
namespace {

const host::LineCharset& SharedCharset() {
  static const host::LineCharset charset(host::testing::SharedCp932(), true, true);
  return charset;
}

struct Rig {
  explicit Rig(LineEncoding encoding) { b.sys.line_coding.Choose(encoding, &SharedCharset()); }
  std::string Sent() {
    b.machine.WaitUntil(b.clock.Now() + 10 * host::kMilli);
    return b.line.SentText();
  }
  testing::DialogBench b{testing::BenchParts{.charset = &SharedCharset()}};
};

// 日 and 表 (whose trail byte is a backslash) in Shift-JIS, and ｶ.
constexpr char kNichiSjis[] = "\x93\xFA";
constexpr char kHyouSjis[] = "\x95\x5C";
constexpr char kKaSjis[] = "\xB6";

TEST(SentEncodingTest, TypedTextGoesOutInTheLinesEncoding) {
  struct Case {
    const char* name;
    LineEncoding encoding;
    std::string typed;  // Shift-JIS, a byte a key as the keyboard gives them
    std::string sent;
  };
  const Case cases[] = {
      {.name = "utf-8",
       .encoding = LineEncoding::kUtf8,
       .typed = std::string("a") + kNichiSjis + kKaSjis + kHyouSjis + "\r",
       .sent = "a\xE6\x97\xA5\xEF\xBD\xB6\xE8\xA1\xA8\r"},
      {.name = "euc-jp",
       .encoding = LineEncoding::kEucJp,
       .typed = std::string("a") + kNichiSjis + kKaSjis + kHyouSjis + "\r",
       .sent = "a\xC6\xFC\x8E\xB6\xC9\xBD\r"},
      {.name = "a stand-in is not sent",
       .encoding = LineEncoding::kUtf8,
       .typed = "x\x80y",
       .sent = "xy"},
      {.name = "a vendor's row EUC-JP lacks is not sent",
       .encoding = LineEncoding::kEucJp,
       .typed = "x\xFA\x40y",  // ⅰ, an IBM extension
       .sent = "xy"},
      {.name = "shift-jis as it is",
       .encoding = LineEncoding::kShiftJis,
       .typed = std::string(kNichiSjis) + kKaSjis + "\x80",
       .sent = std::string(kNichiSjis) + kKaSjis + "\x80"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig(c.encoding);
    for (char k : c.typed) SendKey(rig.b.sys, static_cast<std::uint8_t>(k));
    EXPECT_EQ(rig.Sent(), c.sent);
  }
}

TEST(SentEncodingTest, AStoredLineIsEncodedAfterItsEscapes) {
  Rig rig(LineEncoding::kUtf8);
  std::array<std::uint8_t, kSendLineSize> line{};
  const std::string text = std::string(kHyouSjis) + "\\^[A";
  std::memcpy(line.data(), text.data(), text.size());
  SendStoredLine(rig.b.sys, line, true);
  EXPECT_EQ(rig.Sent(), "\xE8\xA1\xA8\x1b[A\r");
}

}  // namespace
}  // namespace kvt
