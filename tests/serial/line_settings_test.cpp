/*
 * Follows the line settings from a text such as "B9600,C8" to the stored fields, to the display
 * text and to the emulated UART. Parsing fills the settings in the System, formatting turns them
 * into text, and programming hands them to the line. These are separate steps on shared state, so
 * a test may set the fields directly and run only the later ones. The purpose given to the parser
 * decides whether the result is dropped, kept or also programmed.
 */
#include "serial/line_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "serial_fixture.h"

namespace kvt {
namespace {

std::span<const std::uint8_t> Bytes(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// The text is made anew from the current settings at each call, then read up to its closing zero.
std::string Display(System& sys) {
  FormatLineSettings(sys);
  return std::string(reinterpret_cast<const char*>(sys.serial.display_text.data()));
}

// Settings strings taken one after the other with the keep purpose; the row
// gives the outcome of the last one and the display text after all.
struct ParseRow {
  // More than one input shows what carries over: after "PYE", "PNO" switches parity off but leaves
  // the stored E, hence "PNE".
  std::vector<std::string_view> inputs;
  bool last_ok;
  std::string display;  // without CR LF
};

TEST(SettingsString, Cases) {
  // A string is taken whole or not at all: "B2400,C9" leaves 9600 although its first part is
  // valid. One comma at the end is accepted, a leading or doubled one is not. The rate 115200 is
  // spelled with its first five digits, "B11520". The rates 75, 150 and 600 are refused here even
  // though the rate table has them.
  const std::vector<ParseRow> rows = {
      {{""}, true, "B9600-C8-S1-PNO-XN"},
      {{"B115200"}, false, "B9600-C8-S1-PNO-XN"},
      {{"B11520"}, true, "B11520C8-S1-PNO-XN"},
      {{"B600"}, false, "B9600-C8-S1-PNO-XN"},
      {{"B75"}, false, "B9600-C8-S1-PNO-XN"},
      {{"B150"}, false, "B9600-C8-S1-PNO-XN"},
      {{"B300"}, true, "B300 -C8-S1-PNO-XN"},
      {{"B19200"}, true, "B19200C8-S1-PNO-XN"},
      {{"B"}, false, "B9600-C8-S1-PNO-XN"},
      {{"C8,S2,PYE"}, true, "B9600-C8-S2-PYE-XN"},
      {{"C7,PYO,S1"}, true, "B9600-C7-S1-PYO-XN"},
      {{"PYE", "PNO"}, true, "B9600-C8-S1-PNE-XN"},  // O or E after N is ignored
      {{"PY"}, false, "B9600-C8-S1-PNO-XN"},
      {{"PNX"}, false, "B9600-C8-S1-PNO-XN"},
      {{"XH"}, true, "B9600-C8-S1-PNO-XH"},
      {{"XH", "XN"}, true, "B9600-C8-S1-PNO-XN"},
      {{"XH", "XY"}, true, "B9600-C8-S1-PNO-XY"},
      {{"XQ"}, false, "B9600-C8-S1-PNO-XN"},
      {{"B2400,C9"}, false, "B9600-C8-S1-PNO-XN"},
      {{"B2400,"}, true, "B2400-C8-S1-PNO-XN"},
      {{"B2400,,C7"}, false, "B9600-C8-S1-PNO-XN"},
      {{",B2400"}, false, "B9600-C8-S1-PNO-XN"},
      {{"B2400C7"}, false, "B9600-C8-S1-PNO-XN"},
      {{"b2400"}, false, "B9600-C8-S1-PNO-XN"},
      {{"B19200,C8,S1,PN,XH"}, true, "B19200C8-S1-PNO-XH"},
      {{"B57600,C7,S2,PYO,XY"}, true, "B57600C7-S2-PYO-XY"},
      {{std::string_view("B1200\0C7", 8)}, true, "B1200-C8-S1-PNO-XN"},  // ends at the zero
  };
  for (const ParseRow& row : rows) {
    std::string trace;
    for (std::string_view in : row.inputs) trace += std::string(in) + " | ";
    SCOPED_TRACE(trace);
    // A new rig for each row starts again from the default settings, which is what the rows with a
    // refused string show.
    SerialRig rig;
    bool ok = false;
    for (std::string_view in : row.inputs) {
      ok = ParseSettingsString(rig.sys, Bytes(in), SettingsPurpose::kKeep);
    }
    EXPECT_EQ(ok, row.last_ok);
    EXPECT_EQ(Display(rig.sys), row.display + "\r\n");
  }
}

TEST(SettingsString, CheckRestoresAndApplyProgramsTheUart) {
  SerialRig rig;
  EXPECT_TRUE(ParseSettingsString(rig.sys, Bytes("B2400,XH"), SettingsPurpose::kCheck));
  // Index 8 is 9600. The string was valid, yet the check puts the old rate back.
  EXPECT_EQ(rig.sys.serial.line_settings.baud_index, 8);
  EXPECT_EQ(rig.sys.serial.line_settings.hard_flow, 0);
  EXPECT_FALSE(ParseSettingsString(rig.sys, Bytes("B2400,C5"), SettingsPurpose::kCheck));
  EXPECT_EQ(rig.sys.serial.line_settings.baud_index, 8);

  rig.line.ClearRecord();
  EXPECT_TRUE(ParseSettingsString(rig.sys, Bytes("B2400,XH"), SettingsPurpose::kKeep));
  EXPECT_TRUE(rig.line.events().empty());  // kept, not programmed
  // The kept XH is only a stored setting; the flow mode in use changes when the UART is
  // programmed.
  EXPECT_EQ(rig.sys.serial.flow_mode, kFlowNone);

  EXPECT_TRUE(ParseSettingsString(rig.sys, Bytes("B19200,C7,S2,PYE,XY"), SettingsPurpose::kApply));
  EXPECT_EQ(rig.line.format(), (host::LineFormat{19200, 7, host::Parity::kEven, 2}));
  EXPECT_EQ(rig.sys.serial.flow_mode, kFlowXonXoff);  // XON/XOFF wins over hard flow
  EXPECT_EQ(Display(rig.sys), "B19200C7-S2-PYE-XY\r\n");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(rig.sys.serial.display_text.data())),
            "B19200C7-S2-PYE-XY\r\n");

  rig.line.ClearRecord();
  EXPECT_FALSE(ParseSettingsString(rig.sys, Bytes("B300,S3"), SettingsPurpose::kApply));
  EXPECT_TRUE(rig.line.events().empty());
  // Index 9 is the 19200 applied before. The valid B300 ahead of the faulty S3 was neither stored
  // nor sent to the line.
  EXPECT_EQ(rig.sys.serial.line_settings.baud_index, 9);
}

TEST(LineSettingsText, EveryRateFitsTheEighteenCharacters) {
  // The rate takes six characters: B, the digits padded to four, and a dash. Five digits push the
  // dash out, and 115200 is cut to "B11520".
  const char* want[] = {"B75  -", "B150 -", "B300 -", "B600 -", "B1200-", "B2400-",
                        "B4800-", "B9600-", "B19200", "B38400", "B57600", "B11520"};
  SerialRig rig;
  for (std::uint8_t i = kMinBaudIndex; i <= kMaxBaudIndex; ++i) {
    rig.sys.serial.line_settings.baud_index = i;
    std::string text = Display(rig.sys);
    // Six characters of rate and twelve of format make the eighteen; CR and LF bring them to 20.
    ASSERT_EQ(text.size(), 20u);
    EXPECT_EQ(text.substr(0, 6), want[i - 1]);
    EXPECT_EQ(text.substr(6), "C8-S1-PNO-XN\r\n");
  }
}

TEST(LineSettingsUart, LineControlValueAndDivisors) {
  struct Row {
    std::uint8_t mode;
    std::uint8_t lcr;
  };
  // Bits 2 and 3 of the mode give the word length, bit 4 turns parity on, bit 5 makes it even, and
  // bits 6 and 7 both set mean two stop bits. So 0x7C gives 0x03 for 8 bits, 0x08 for parity and
  // 0x10 for even, together 0x1B. The lowest two bits have no effect: 0x4F gives the same 0x03 as
  // 0x4C.
  for (Row row : {Row{0x4C, 0x03}, Row{0x48, 0x02}, Row{0xCC, 0x07}, Row{0x5C, 0x0B},
                  Row{0x7C, 0x1B}, Row{0xFD, 0x1F}, Row{0x4F, 0x03}}) {
    EXPECT_EQ(LineControlValue(row.mode), row.lcr) << std::hex << int(row.mode);
  }
  const std::uint16_t divisors[] = {1536, 768, 384, 192, 96, 48, 24, 12, 6, 3, 2, 1};
  for (std::uint8_t i = 1; i <= 12; ++i) {
    EXPECT_EQ(BaudDivisor(i), divisors[i - 1]);
    // A divisor is 115200 over the rate; index 8 has 9600 and 12.
    EXPECT_EQ(BaudTableRow(i).rate * BaudDivisor(i), 115200u);
  }
  // An index on either side of the table gives divisor 1, the same as index 12.
  EXPECT_EQ(BaudDivisor(0), 1);
  EXPECT_EQ(BaudDivisor(13), 1);
}

TEST(LineSettingsUart, EveryRateAndFormatReachesTheLine) {
  SerialRig rig;
  for (std::uint8_t i = 1; i <= 12; ++i) {
    rig.sys.serial.line_settings.baud_index = i;
    // The two formats alternate on one rig and differ in word length, parity and stop bits, so a
    // format left over from the previous rate would show.
    rig.sys.serial.line_settings.mode = (i % 2) ? 0x48 : 0xFC;
    ProgramUart(rig.sys);
    host::LineFormat want = (i % 2)
                                ? host::LineFormat{BaudTableRow(i).rate, 7, host::Parity::kNone, 1}
                                : host::LineFormat{BaudTableRow(i).rate, 8, host::Parity::kEven, 2};
    EXPECT_EQ(rig.line.format(), want) << int(i);
  }
}

}  // namespace
}  // namespace kvt
