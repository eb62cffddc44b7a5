/*
 * Turns settings text into the mode byte, baud index and hard flow flag, and turns those back into
 * display text, divisor and line-control byte. ParseSettingsString saves the live values, lets the
 * parser write straight into them field by field, and puts them back after a failure or a mere
 * check. There is one saved copy, shared with the settings dialog, so a second save replaces the
 * first.
 */
#include "serial/line_settings.h"

#include <array>
#include <cstring>

#include "serial/uart_driver.h"
#include "system/system.h"

namespace kvt {
namespace {

// Row i belongs to baud index i + 1, so the order is part of the meaning of a stored index. A rate
// with a null setting has no spelling in the settings string, though its index still works.
constexpr std::array<BaudRate, 12> kBaudTable = {{
    {75, "75  ", nullptr, 1536},
    {150, "150 ", nullptr, 768},
    {300, "300 ", "300", 384},
    {600, "600 ", nullptr, 192},
    {1200, "1200", "1200", 96},
    {2400, "2400", "2400", 48},
    {4800, "4800", "4800", 24},
    {9600, "9600", "9600", 12},
    {19200, "19200", "19200", 6},
    {38400, "38400", "38400", 3},
    {57600, "57600", "57600", 2},
    {115200, "11520", "11520", 1},
}};

// Reads one settings string, field by field. Each field function starts
// after the field letter and returns false on a malformed value.
class SettingsParser {
 public:
  SettingsParser(std::span<const std::uint8_t> text, LineSettings& settings)
      : text_(text), s_(settings) {}

  // Fields may come in any order, and a repeated one overrides the earlier. Empty text and a
  // trailing comma are well-formed, but "B9600,,C8" fails because the second comma is read as a
  // field letter. Fields before a bad one have already been written to the settings, so the caller
  // has to undo them.
  bool Run() {
    for (;;) {
      // At the start of a field.
      std::uint8_t c = Next();
      if (c == 0) return true;
      bool ok = false;
      switch (c) {
        case 'B':
          ok = Baud();
          break;
        case 'C':
          ok = Length();
          break;
        case 'S':
          ok = Stop();
          break;
        case 'P':
          ok = Parity();
          break;
        case 'X':
          ok = Flow();
          break;
        default:
          return false;
      }
      if (!ok) return false;
      // After a field: the end, or a comma and (possibly the end of) the next.
      c = Next();
      if (c == 0) return true;
      if (c != ',') return false;
      if (Peek() == 0) return true;
    }
  }

 private:
  // Reads as 0 past the end, so a zero byte and the end of the span stop the parser alike. Next
  // does not step over that 0, and further reads keep giving it.
  std::uint8_t Peek() const { return pos_ < text_.size() ? text_[pos_] : 0; }
  std::uint8_t Next() {
    std::uint8_t c = Peek();
    if (c != 0) ++pos_;
    return c;
  }

  bool Baud() {
    // Five digits at most, plus the zero that strcmp needs.
    char digits[6] = {};
    int n = 0;
    while (Peek() >= '0' && Peek() <= '9') {
      if (n == 5) return false;  // a sixth digit: 115200 is written 11520
      digits[n++] = static_cast<char>(Next());
    }
    if (n == 0) return false;
    // Compared as text, not as a number: "0300" is refused although "300" is accepted. "19200"
    // matches element 8 and gives index 9.
    for (std::size_t i = 0; i < kBaudTable.size(); ++i) {
      const char* value = kBaudTable[i].setting;
      if (value != nullptr && std::strcmp(value, digits) == 0) {
        s_.baud_index = static_cast<std::uint8_t>(i + 1);
        return true;
      }
    }
    return false;
  }

  bool Length() {
    std::uint8_t c = Next();
    if (c != '7' && c != '8') return false;
    s_.mode = static_cast<std::uint8_t>((s_.mode & ~kModeLengthMask) |
                                        (c == '7' ? kModeLength7 : kModeLength8));
    return true;
  }

  bool Stop() {
    std::uint8_t c = Next();
    if (c != '1' && c != '2') return false;
    s_.mode = static_cast<std::uint8_t>((s_.mode & ~kModeStopMask) |
                                        (c == '1' ? kModeStop1 : kModeStop2));
    return true;
  }

  bool Parity() {
    std::uint8_t c = Next();
    if (c == 'N') {
      // Lets the three-character form of the display text, PNO or PNE, pass as well as plain PN.
      // The even bit keeps its earlier value.
      if (Peek() == 'O' || Peek() == 'E') Next();  // accepted and ignored
      s_.mode &= static_cast<std::uint8_t>(~kModeParity);
      return true;
    }
    if (c != 'Y') return false;
    std::uint8_t kind = Next();
    if (kind != 'O' && kind != 'E') return false;
    s_.mode |= kModeParity;
    if (kind == 'E') {
      s_.mode |= kModeEven;
    } else {
      s_.mode &= static_cast<std::uint8_t>(~kModeEven);
    }
    return true;
  }

  // XY leaves hard_flow as it was, while XN and XH set both values. XON/XOFF and hard_flow can
  // therefore both be on, and FormatLineSettings then shows Y.
  bool Flow() {
    switch (Next()) {
      case 'N':
        s_.mode &= static_cast<std::uint8_t>(~kModeXonXoff);
        s_.hard_flow = 0;
        return true;
      case 'Y':
        s_.mode |= kModeXonXoff;
        return true;
      case 'H':
        s_.mode &= static_cast<std::uint8_t>(~kModeXonXoff);
        s_.hard_flow = 1;
        return true;
      default:
        return false;
    }
  }

  std::span<const std::uint8_t> text_;
  std::size_t pos_ = 0;
  LineSettings& s_;
};

}  // namespace

const BaudRate& BaudTableRow(std::uint8_t baud_index) {
  if (baud_index < kMinBaudIndex || baud_index > kMaxBaudIndex) return kBaudTable.back();
  return kBaudTable[baud_index - 1u];
}

std::uint16_t BaudDivisor(std::uint8_t baud_index) {
  return BaudTableRow(baud_index).divisor;
}

void SaveLineSettings(LineSettings& settings) {
  settings.mode_saved = settings.mode;
  settings.baud_index_saved = settings.baud_index;
  settings.hard_flow_saved = settings.hard_flow;
}

void RestoreLineSettings(LineSettings& settings) {
  settings.mode = settings.mode_saved;
  settings.baud_index = settings.baud_index_saved;
  settings.hard_flow = settings.hard_flow_saved;
}

// The defaults give "B9600-C8-S1-PNO-XN". These 18 characters with CR, LF and the zero fill the
// array exactly, so a longer field would write past its end.
void FormatLineSettings(System& sys) {
  const LineSettings& s = sys.serial.line_settings;
  std::array<std::uint8_t, kLineSettingsTextSize + 3>& out = sys.serial.display_text;
  std::size_t n = 0;
  auto put = [&](char c) { out[n++] = static_cast<std::uint8_t>(c); };
  put('B');
  const char* rate = BaudTableRow(s.baud_index).display;
  std::size_t len = std::strlen(rate);
  for (std::size_t i = 0; i < len; ++i) put(rate[i]);
  // A four-character rate gets a dash and a five-character one does not, which keeps the fields
  // after it in the same columns: "B9600-C8" but "B19200C8".
  if (len < 5) put('-');
  put('C');
  put((s.mode & kModeLengthMask) == kModeLength7 ? '7' : '8');
  put('-');
  put('S');
  put((s.mode & kModeStopMask) == kModeStop2 ? '2' : '1');
  put('-');
  put('P');
  put((s.mode & kModeParity) ? 'Y' : 'N');
  // The sense is shown even with parity off, so the text keeps its length.
  put((s.mode & kModeEven) ? 'E' : 'O');
  put('-');
  put('X');
  put((s.mode & kModeXonXoff) ? 'Y' : (s.hard_flow ? 'H' : 'N'));
  put('\r');
  put('\n');
  out[n] = 0;
}

// Moves each mode bit to its place in the line-control byte. Bit 7 alone tells two stop bits (11b)
// from one (01b). The default 4Ch gives 03h; F8h, which is 7 data bits, even parity and 2 stop
// bits, gives 02h + 04h + 08h + 10h = 1Eh.
std::uint8_t LineControlValue(std::uint8_t mode) {
  unsigned value = (mode >> 2) & 0x03u;  // word length
  value |= ((mode >> 7) & 1u) << 2;      // two stop bits
  value |= ((mode >> 4) & 1u) << 3;      // parity enable
  value |= ((mode >> 5) & 1u) << 4;      // even parity
  return static_cast<std::uint8_t>(value);
}

bool ParseSettingsString(System& sys, std::span<const std::uint8_t> text, SettingsPurpose purpose) {
  LineSettings& s = sys.serial.line_settings;
  // Must come before the parser runs, since it changes the live settings as it goes.
  SaveLineSettings(s);
  bool ok = SettingsParser(text, s).Run();
  if (!ok || purpose == SettingsPurpose::kCheck) {
    RestoreLineSettings(s);
    return ok;
  }
  // With kKeep neither step runs, so the display text still shows the earlier values until
  // FormatLineSettings is called.
  if (purpose == SettingsPurpose::kApply) {
    ProgramUart(sys);
    FormatLineSettings(sys);
  }
  return true;
}

}  // namespace kvt
