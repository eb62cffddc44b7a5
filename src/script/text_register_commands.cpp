// The WM register commands that edit texts: joining, the binary-digit
// forms, moving one character or a whole text, and the six 40-byte fields.
// As with the M register commands, the whole operand is read first, so a
// faulty one leaves the registers as they were.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "script/handler_contract.h"
#include "script/operands.h"
#include "script/register_commands.h"
#include "system/system.h"

namespace kvt {

namespace {

constexpr int kTextMax = kScriptBufferSize - 1;
constexpr int kBinaryBytes = 28;  // 28 groups of eight digits and a comma fit a register
constexpr int kFieldSize = 40;
constexpr int kFieldCount = 6;
constexpr int kPositionMax = 255;
constexpr DeclarationKind kWm = DeclarationKind::kWmem;

// Where field k (from 1) of a register's six 40-byte fields begins.
constexpr std::ptrdiff_t FieldOffset(int k) {
  return static_cast<std::ptrdiff_t>(kFieldSize) * (k - 1);
}

// A position or field number that may be left empty: empty when the byte
// after the parse position is a comma, on which the parse position then
// stays.
struct OptionalValue {
  bool given = false;
  std::uint16_t value = 0;
};
std::optional<OptionalValue> ReadOptionalValue(System& sys) {
  if (PeekByte(sys) == ',') {
    NextByte(sys);
    return OptionalValue{};
  }
  const std::optional<std::uint16_t> v = ParseValue(sys);
  if (!v) return std::nullopt;
  return OptionalValue{true, *v};
}

// Empty and 0 count as 1, values above max as max.
int Clamped(OptionalValue v, int max) {
  if (!v.given || v.value == 0) return 1;
  return v.value > max ? max : v.value;
}

// A WM register name followed by a comma.
std::optional<int> ReadWmThenComma(System& sys) {
  const std::optional<int> r = ParseRegister(sys, kWm);
  if (!r || CurrentByte(sys) != ',') return std::nullopt;
  return r;
}

// Each byte as eight digits "0" and "1", most significant first, and ",".
void ToBinaryDigits(std::uint8_t* wm, std::uint8_t* scratch) {
  const int bytes = WmTextLength(wm) < kBinaryBytes ? WmTextLength(wm) : kBinaryBytes;
  int n = 0;
  for (int i = 0; i < bytes; ++i) {
    for (int bit = 7; bit >= 0; --bit) scratch[n++] = ((wm[i] >> bit) & 1) != 0 ? '1' : '0';
    scratch[n++] = ',';
  }
  for (int i = 0; i < n; ++i) wm[i] = scratch[i];
  wm[n] = 0;
}

// The digits "0" and "1" of the text eight at a time; a final short group
// fills the low bits of its byte.
void FromBinaryDigits(std::uint8_t* wm, std::uint8_t* scratch) {
  int n = 0;
  int bits = 0;
  std::uint8_t byte = 0;
  for (int i = 0; i < kTextMax && wm[i] != 0 && n < kBinaryBytes; ++i) {
    if (wm[i] != '0' && wm[i] != '1') continue;
    byte = static_cast<std::uint8_t>((byte << 1) | (wm[i] - '0'));
    if (++bits == 8) {
      scratch[n++] = byte;
      byte = 0;
      bits = 0;
    }
  }
  if (bits != 0 && n < kBinaryBytes) scratch[n++] = byte;
  // A zero byte among the results ends the new text there.
  int length = 0;
  while (length < n && scratch[length] != 0) ++length;
  for (int i = 0; i < length; ++i) wm[i] = scratch[i];
  wm[length] = 0;
}

Outcome RunAddwm(System& sys, const RegisterPair& o) {
  std::uint8_t* to = WmRegister(sys, o.first);
  const std::uint8_t* from = WmRegister(sys, o.second);
  const int at = WmTextLength(to);
  int count = WmTextLength(from);
  if (count > kTextMax - at) count = kTextMax - at;
  // Joining a register to itself reads only bytes below at, which the
  // copy does not overwrite, since count is at most at then.
  for (int i = 0; i < count; ++i) to[at + i] = from[i];
  to[at + count] = 0;
  return StepDone();
}

Outcome RunWmbin(System& sys, const RegisterOperand& o) {
  ToBinaryDigits(WmRegister(sys, o.reg), sys.script.text_work.data());
  return StepDone();
}

Outcome RunBinwm(System& sys, const RegisterOperand& o) {
  FromBinaryDigits(WmRegister(sys, o.reg), sys.script.text_work.data());
  return StepDone();
}

// dest, p, source, q: the q-th byte of the source to position p of dest,
// or with p empty the q-th byte alone, or with both empty the whole text.
// The source is a quoted text or a WM register, followed by a comma.
struct MovwmOperand {
  int dest = 0;
  OptionalValue p;
  const std::uint8_t* source = nullptr;  // the text work buffer or a register
  OptionalValue q;
};

std::optional<MovwmOperand> ParseMovwm(System& sys) {
  const std::optional<int> dest = ReadWmThenComma(sys);
  std::optional<OptionalValue> p;
  if (dest) p = ReadOptionalValue(sys);
  if (!p || CurrentByte(sys) != ',') return std::nullopt;
  const std::uint8_t* source = nullptr;
  if (PeekByte(sys) == '\'') {
    if (!ParseText(sys, TextForm::kSingleQuotes, NumberEnd::kUnderscoreOnly)) return std::nullopt;
    if (CurrentByte(sys) == '\'') NextByte(sys);
    source = sys.script.text_work.data();
  } else {
    const std::optional<int> r = ParseRegister(sys, kWm);
    if (r) source = WmRegister(sys, *r);
  }
  std::optional<OptionalValue> q;
  if (source != nullptr && CurrentByte(sys) == ',') q = ReadOptionalValue(sys);
  if (!q) return std::nullopt;
  return MovwmOperand{*dest, *p, source, *q};
}

Outcome RunMovwm(System& sys, const MovwmOperand& o) {
  std::uint8_t* to = WmRegister(sys, o.dest);
  const std::uint8_t* source = o.source;
  const int source_length = WmTextLength(source);
  const int from = Clamped(o.q, kPositionMax);
  if (o.p.given) {
    const int at = Clamped(o.p, kPositionMax);
    const int length = WmTextLength(to);
    // A position further behind the text would leave a gap: nothing.
    if (from <= source_length && at <= length + 1) {
      to[at - 1] = source[from - 1];
      if (at == length + 1) to[at] = 0;
    }
  } else if (o.q.given) {
    if (from <= source_length) {
      to[0] = source[from - 1];
      to[1] = 0;
    }
  } else {
    for (int i = 0; i <= source_length; ++i) to[i] = source[i];
  }
  return StepDone();
}

// dest, n, source [, m]: up to 40 bytes, the source's zero included, into
// field n of dest, from a quoted text of at most 40 bytes or from field m
// of a WM register.
struct DvwmOperand {
  int dest = 0;
  OptionalValue n;
  const std::uint8_t* source = nullptr;  // the text work buffer or a register's field
};

std::optional<DvwmOperand> ParseDvwm(System& sys) {
  const std::optional<int> dest = ReadWmThenComma(sys);
  std::optional<OptionalValue> n;
  if (dest) n = ReadOptionalValue(sys);
  if (!n || CurrentByte(sys) != ',') return std::nullopt;
  const std::uint8_t* source = nullptr;
  if (PeekByte(sys) == '\'') {
    const std::optional<int> length =
        ParseText(sys, TextForm::kSingleQuotes, NumberEnd::kSeparators);
    if (length && *length <= kFieldSize) source = sys.script.text_work.data();
  } else {
    const std::optional<int> r = ReadWmThenComma(sys);
    std::optional<OptionalValue> m;
    if (r) m = ReadOptionalValue(sys);
    if (m) source = WmRegister(sys, *r) + FieldOffset(Clamped(*m, kFieldCount));
  }
  if (source == nullptr) return std::nullopt;
  return DvwmOperand{*dest, *n, source};
}

Outcome RunDvwm(System& sys, const DvwmOperand& o) {
  // Through a copy: source and destination may be one register.
  std::uint8_t field[kFieldSize];
  int count = 0;
  while (count < kFieldSize) {
    field[count] = o.source[count];
    if (field[count++] == 0) break;
  }
  std::uint8_t* to = WmRegister(sys, o.dest) + FieldOffset(Clamped(o.n, kFieldCount));
  for (int i = 0; i < count; ++i) to[i] = field[i];
  return StepDone();
}

}  // namespace

constinit const CommandHandler kAddwmHandler =
    MakeHandler<RegisterPair, ParseRegisterPair<kWm, kWm>, RunAddwm>();
constinit const CommandHandler kWmbinHandler =
    MakeHandler<RegisterOperand, ParseRegisterOperand<kWm>, RunWmbin>();
constinit const CommandHandler kBinwmHandler =
    MakeHandler<RegisterOperand, ParseRegisterOperand<kWm>, RunBinwm>();
constinit const CommandHandler kMovwmHandler = MakeHandler<MovwmOperand, ParseMovwm, RunMovwm>();
constinit const CommandHandler kDvwmHandler = MakeHandler<DvwmOperand, ParseDvwm, RunDvwm>();

}  // namespace kvt
