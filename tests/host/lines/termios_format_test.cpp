/*
 * Checks how a LineFormat is turned into termios settings, working on plain structs with no device
 * open. The tests call MakeRaw first and ApplyLineFormat on its result, then read the flags and
 * speeds back. They also hold ApplyLineFormat to all or nothing: a format it refuses must leave
 * the struct as it was.
 */
#include "host/lines/termios_format.h"

#include <gtest/gtest.h>

#include <cstring>

namespace kvt::host {
namespace {

TEST(TermiosFormat, EveryRateOfTheBaudTableHasItsSpeed) {
  struct Row {
    std::uint32_t baud;
    speed_t speed;
  };
  // The B constants are the system's own speed codes and need not equal the rate, so each pair is
  // written out. Output and input speed are both checked below, as termios keeps them separately.
  const Row rows[] = {
      {75, B75},       {150, B150},     {300, B300},     {600, B600},
      {1200, B1200},   {2400, B2400},   {4800, B4800},   {9600, B9600},
      {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200},
  };
  for (const Row& row : rows) {
    termios attributes{};
    MakeRaw(attributes);
    ASSERT_TRUE(ApplyLineFormat(attributes, LineFormat{.baud = row.baud})) << row.baud;
    EXPECT_EQ(cfgetospeed(&attributes), row.speed) << row.baud;
    EXPECT_EQ(cfgetispeed(&attributes), row.speed) << row.baud;
  }
}

TEST(TermiosFormat, DataBitsParityAndStopBitsSetTheControlFlags) {
  struct Row {
    LineFormat format;
    tcflag_t size;
    bool parity;
    bool odd;
    bool two_stop;
  };
  // The first row reads: 7 data bits give CS7, even parity sets PARENB without PARODD, and 2 stop
  // bits set CSTOPB. With no parity, both parity flags must be clear.
  const Row rows[] = {
      {{19200, 7, Parity::kEven, 2}, CS7, true, false, true},
      {{9600, 8, Parity::kNone, 1}, CS8, false, false, false},
      {{2400, 7, Parity::kOdd, 1}, CS7, true, true, false},
      {{300, 8, Parity::kEven, 1}, CS8, true, false, false},
      {{115200, 8, Parity::kOdd, 2}, CS8, true, true, true},
      {{1200, 6, Parity::kNone, 2}, CS6, false, false, true},
      {{75, 5, Parity::kNone, 1}, CS5, false, false, false},
  };
  for (const Row& row : rows) {
    termios attributes{};
    MakeRaw(attributes);
    // Start from the opposite flags so each one must be set or cleared.
    attributes.c_cflag |= PARENB | PARODD | CSTOPB;
    ASSERT_TRUE(ApplyLineFormat(attributes, row.format));
    // The size is a field of several bits, so the whole masked value is compared; a test for
    // nonzero would not tell CS7 from CS8.
    EXPECT_EQ(attributes.c_cflag & CSIZE, row.size) << int(row.format.data_bits);
    EXPECT_EQ((attributes.c_cflag & PARENB) != 0, row.parity);
    EXPECT_EQ((attributes.c_cflag & PARODD) != 0, row.odd);
    EXPECT_EQ((attributes.c_cflag & CSTOPB) != 0, row.two_stop);
    // CLOCAL ignores the modem status lines and CREAD turns the receiver on; both must outlast the
    // format change.
    EXPECT_NE(attributes.c_cflag & CLOCAL, 0u);
    EXPECT_NE(attributes.c_cflag & CREAD, 0u);
  }
}

TEST(TermiosFormat, AnImpossibleFormatLeavesTheAttributesAlone) {
  const LineFormat rows[] = {
      {.baud = 110},     // not in the baud table
      {.baud = 0},       // hang-up speed
      {.baud = 230400},  // faster than the UART divisor allows
      {.baud = 9600, .data_bits = 9},
      {.baud = 9600, .data_bits = 4},
      {.baud = 9600, .stop_bits = 0},
      {.baud = 9600, .stop_bits = 3},
  };
  for (const LineFormat& format : rows) {
    termios attributes{};
    MakeRaw(attributes);
    // A valid format that differs from the rows comes first, so a partial change shows: with 9600
    // baud and 9 data bits, a speed stored before the size was refused would replace 4800.
    ApplyLineFormat(attributes, LineFormat{.baud = 4800, .data_bits = 7});
    termios before = attributes;
    EXPECT_FALSE(ApplyLineFormat(attributes, format)) << format.baud;
    EXPECT_EQ(std::memcmp(&before, &attributes, sizeof before), 0) << format.baud;
  }
}

TEST(TermiosFormat, RawModeLeavesFlowControlAndLineDisciplineToTheDriver) {
  // Starts with the flags that raw mode must clear, and with CS7 where CS8 is wanted, so that a
  // flag MakeRaw leaves untouched is seen.
  termios attributes{};
  attributes.c_iflag = IXON | IXOFF | IXANY | ICRNL | ISTRIP | PARMRK;
  attributes.c_oflag = OPOST | ONLCR;
  attributes.c_lflag = ICANON | ECHO | ISIG | IEXTEN;
  attributes.c_cflag = HUPCL | CRTSCTS | CS7 | PARENB;
  MakeRaw(attributes);
  EXPECT_EQ(attributes.c_iflag & (IXON | IXOFF | IXANY | ICRNL | ISTRIP | PARMRK), 0u);
  EXPECT_EQ(attributes.c_oflag & OPOST, 0u);
  EXPECT_EQ(attributes.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
  EXPECT_EQ(attributes.c_cflag & (HUPCL | CRTSCTS | PARENB), 0u);
  EXPECT_EQ(attributes.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(attributes.c_cflag & (CLOCAL | CREAD), static_cast<tcflag_t>(CLOCAL | CREAD));
  // With these two values a blocking read returns as soon as one byte is there, and no timer runs.
  EXPECT_EQ(attributes.c_cc[VMIN], 1);
  EXPECT_EQ(attributes.c_cc[VTIME], 0);
}

}  // namespace
}  // namespace kvt::host
