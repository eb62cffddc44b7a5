// The help screen names the host line of the port in use beside "COM1" or
// "COM2", with what it takes to reach the far side (a pty's slave path),
// and shows only plain characters of it.
#include <gtest/gtest.h>

#include <string>

#include "core/info_screens.h"
#include "host/lines/plain_line.h"
#include "host/uart/uart.h"
#include "widgets/dialog_bench.h"

namespace kvt {
namespace {

// A line that only has a name and a detail to tell.
class NamedLine final : public host::PlainLine {
 public:
  NamedLine(std::string name, std::string detail)
      : name_(std::move(name)), detail_(std::move(detail)) {}
  std::size_t Read(std::span<std::uint8_t>) override { return 0; }
  std::string Name() const override { return name_; }
  std::string Detail() const override { return detail_; }

 private:
  std::string name_;
  std::string detail_;
};

TEST(HelpScreenTest, ShowsTheHostLineOfThePortInUse) {
  const struct {
    int com_port;
    std::string name;
    std::string detail;
    std::string row;
  } cases[] = {
      {.com_port = 1, .name = "/dev/ttyUSB0", .detail = "", .row = " COM1  /dev/ttyUSB0"},
      {.com_port = 2, .name = "loopback", .detail = "", .row = " COM2  loopback"},
      {.com_port = 1, .name = "pty", .detail = "/dev/pts/7", .row = " COM1  pty  /dev/pts/7"},
      // UTF-8 and control bytes of a host name are not drawn as they are.
      {.com_port = 1,
       .name = "/dev/serial/\xE6\x97\xA5\x1B[2J",
       .detail = "",
       .row = " COM1  /dev/serial/????[2J"},
      // A long name is cut at the screen's edge.
      {.com_port = 1,
       .name = "exec:",
       .detail = std::string(100, 'x'),
       .row = " COM1  exec:  " + std::string(63, 'x')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::DialogBench b;
    NamedLine line(c.name, c.detail);
    host::Uart uart(b.machine, line, host::UartModel::k16550A, 0x2F8, 3);
    b.sys.host.uart = &uart;
    b.sys.startup.com_port = static_cast<std::uint8_t>(c.com_port);
    b.keyboard.Type(testing::kKeyEsc);
    std::string row;
    b.keyboard.on_take = [&](int, std::uint16_t) { row = b.Row(16); };
    HelpScreen(b.sys);
    EXPECT_EQ(row, c.row);
  }
}

TEST(HelpScreenTest, ShowsTheLinesEncodingWhenItIsNotTheSystemsOwn) {
  const struct {
    LineEncoding encoding;
    std::string row;
  } cases[] = {
      {.encoding = LineEncoding::kShiftJis, .row = ""},
      {.encoding = LineEncoding::kUtf8, .row = " Text  utf-8"},
      {.encoding = LineEncoding::kEucJp, .row = " Text  euc-jp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(LineEncodingName(c.encoding));
    testing::DialogBench b;
    NamedLine line("loopback", "");
    host::Uart uart(b.machine, line, host::UartModel::k16550A, 0x3F8, 4);
    b.sys.host.uart = &uart;
    b.sys.line_coding.encoding = c.encoding;
    b.keyboard.Type(testing::kKeyEsc);
    std::string row;
    b.keyboard.on_take = [&](int, std::uint16_t) { row = b.Row(17); };
    HelpScreen(b.sys);
    EXPECT_EQ(row, c.row);
  }
}

}  // namespace
}  // namespace kvt
