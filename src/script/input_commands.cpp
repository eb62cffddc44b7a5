#include "script/input_commands.h"

#include <array>

#include "console/line_input.h"
#include "console/screen.h"
#include "console/terminal_output.h"
#include "platform/control_codes.h"
#include "script/handler_contract.h"
#include "script/operands.h"
#include "system/system.h"

namespace kvt {

namespace {

const std::uint8_t kLineEnd[] = "\r\n";

// INPUTWM: the register, the longest line it takes and whether the line
// starts with the register's text.
struct LineRequest {
  int reg = 0;
  int max = 0;
  bool keep_text = false;
};

constexpr int kDefaultLineMax = 40;
constexpr int kLongestLine = 79;
// Room for the longest line and its end.
using LineField = std::array<std::uint8_t, kLongestLine + 1>;

bool IsKeepLetter(std::uint8_t b) {
  return b == 'C' || b == 'c';
}

// After a ",": the letter that keeps the text, alone up to the end.
bool ParseKeepLetter(System& sys) {
  if (!IsKeepLetter(NextByte(sys))) return false;
  return NextByte(sys) == 0;
}

std::optional<LineRequest> ParseLineRequest(System& sys) {
  const std::optional<int> reg = ParseRegister(sys, DeclarationKind::kWmem);
  if (!reg) return std::nullopt;
  LineRequest request{*reg, 0, false};
  if (CurrentByte(sys) == 0) {
    // The default maximum.
  } else if (CurrentByte(sys) != ',') {
    return std::nullopt;
  } else if (IsKeepLetter(PeekByte(sys))) {
    if (!ParseKeepLetter(sys)) return std::nullopt;
    request.keep_text = true;
  } else {
    const std::optional<std::uint16_t> max = ParseNumber(sys, true);
    if (!max) return std::nullopt;
    request.max = *max;
    if (CurrentByte(sys) == ',') {
      if (!ParseKeepLetter(sys)) return std::nullopt;
      request.keep_text = true;
    } else if (CurrentByte(sys) != 0) {
      return std::nullopt;
    }
  }
  if (request.max == 0) request.max = kDefaultLineMax;
  if (request.max > kLongestLine) request.max = kLongestLine;
  return request;
}

// The register's text as the user edits it: a control byte shows as "#",
// its two decimal digits and "_". Cut to max characters.
void ShowableText(const std::uint8_t* text, int max, LineField& field) {
  int n = 0;
  for (int i = 0; text[i] != 0 && n < max; ++i) {
    const std::uint8_t b = text[i];
    if (b >= 0x20) {
      field[n++] = b;
      continue;
    }
    const std::uint8_t escape[] = {'#', static_cast<std::uint8_t>('0' + b / 10),
                                   static_cast<std::uint8_t>('0' + b % 10), '_'};
    for (std::uint8_t e : escape) {
      if (n < max) field[n++] = e;
    }
  }
  field[n] = 0;
}

int DigitValue(std::uint8_t b, bool hex) {
  if (b >= '0' && b <= '9') return b - '0';
  if (!hex) return -1;
  if (b >= 'A' && b <= 'F') return b - 'A' + 10;
  if (b >= 'a' && b <= 'f') return b - 'a' + 10;
  return -1;
}

// The escape at text[at] ("#", a decimal or "H" hexadecimal number, "_",
// the value at most 255): its byte and the length of the escape, or length
// 0 when the "#" does not start one.
struct Escape {
  std::uint8_t value = 0;
  int length = 0;
};

Escape ReadEscape(const std::uint8_t* text, int at) {
  int i = at + 1;
  const bool hex = text[i] == 'H' || text[i] == 'h';
  if (hex) ++i;
  const int most = hex ? 4 : 5;
  int digits = 0;
  int value = 0;
  for (int d = DigitValue(text[i], hex); d >= 0 && digits < most; d = DigitValue(text[i], hex)) {
    value = value * (hex ? 16 : 10) + d;
    ++digits;
    ++i;
  }
  if (digits == 0 || text[i] != '_' || value > 0xFF) return {};
  return {static_cast<std::uint8_t>(value), i + 1 - at};
}

// Stores the typed line with its escapes turned into their bytes.
void StoreTyped(const std::uint8_t* typed, std::uint8_t* reg) {
  int n = 0;
  for (int i = 0; typed[i] != 0;) {
    const Escape escape = typed[i] == '#' ? ReadEscape(typed, i) : Escape{};
    if (escape.length > 0) {
      reg[n++] = escape.value;
      i += escape.length;
    } else {
      reg[n++] = typed[i++];
    }
  }
  reg[n] = 0;
}

Outcome RunInputwm(System& sys, const LineRequest& request) {
  LineField field{};
  std::uint8_t* reg = WmRegister(sys, request.reg);
  if (request.keep_text) ShowableText(reg, request.max, field);
  const LineInputSettings settings;
  LineInput(sys, settings, field.data(), 0, request.max + 1, true, false);
  PrintString(sys, kLineEnd);
  StoreTyped(field.data(), reg);
  return StepDone();
}

// INPUTM: a number of up to five digits, asked again until it is one.
std::array<std::uint8_t, kDecimalFieldWidth + 1> AskNumberLine(System& sys, bool& cancelled) {
  std::array<std::uint8_t, kDecimalFieldWidth + 1> typed{};
  LineInputSettings settings;
  settings.ending_keys = {kEsc, 0, 0, 0};
  const LineInputResult result =
      LineInput(sys, settings, typed.data(), 0, kDecimalFieldWidth + 1, true, false);
  PrintString(sys, kLineEnd);
  cancelled = result.last_key == kEsc;
  return typed;
}

Outcome RunInputm(System& sys, const RegisterOperand& target) {
  const ScreenCursor start = GetCursor(sys);
  for (;;) {
    bool cancelled = false;
    const auto typed = AskNumberLine(sys, cancelled);
    if (cancelled) {
      MRegister(sys, target.reg) = 0;
      return StepDone();
    }
    int length = 0;
    while (typed[length] != 0) ++length;
    std::uint8_t field[kDecimalFieldWidth];
    for (int i = 0; i < kDecimalFieldWidth; ++i) {
      const int from = i - (kDecimalFieldWidth - length);
      field[i] = from < 0 ? '0' : typed[from];
    }
    const FieldValue value = ConvertDecimalField(sys, field, false);
    if (value.ok) {
      MRegister(sys, target.reg) = value.value;
      return StepDone();
    }
    // The refused text is blanked, so what the user types next is all
    // that shows in the field.
    std::uint8_t blanks[kDecimalFieldWidth + 2] = {};
    for (int i = 0; i < length; ++i) blanks[i] = ' ';
    SetCursor(sys, start.row, start.column);
    PrintString(sys, blanks);
    SetCursor(sys, start.row, start.column);
  }
}

}  // namespace

constinit const CommandHandler kInputwmHandler =
    MakeHandler<LineRequest, ParseLineRequest, RunInputwm>();
constinit const CommandHandler kInputmHandler =
    MakeHandler<RegisterOperand, ParseRegisterOperand<DeclarationKind::kMem>, RunInputm>();

}  // namespace kvt
