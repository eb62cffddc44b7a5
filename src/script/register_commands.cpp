// The M register commands and the conversions between M and WM registers.
// Every handler reads its whole operand before it changes anything, so a
// failing command leaves the registers as they were.
#include "script/register_commands.h"

#include <cstdint>
#include <optional>

#include "core/system.h"
#include "platform/strings.h"
#include "script/handler_contract.h"
#include "script/operands.h"
#include "script/script_messages.h"

namespace kvt {

namespace {

constexpr std::uint32_t kLargest = 0xFFFF;

struct RegisterAndValue {
  int target = 0;
  std::uint16_t value = 0;
};

// "A, B": an M register, a comma, and "#" with a number or an M register.
std::optional<RegisterAndValue> ReadRegisterAndValue(System& sys) {
  const std::optional<int> target = ParseRegister(sys, DeclarationKind::kMem);
  if (!target || CurrentByte(sys) != ',') return std::nullopt;
  const std::optional<std::uint16_t> value = ParseValue(sys);
  if (!value) return std::nullopt;
  return RegisterAndValue{*target, *value};
}

using Arithmetic = std::uint16_t (*)(std::uint16_t a, std::uint16_t b);
// Whether anything may follow B.
enum class Rest : std::uint8_t { kIgnored, kRefused };

// A = A op B.
void RunArithmetic(System& sys, Arithmetic op, Rest rest) {
  const std::optional<RegisterAndValue> o = ReadRegisterAndValue(sys);
  if (!o || (rest == Rest::kRefused && CurrentByte(sys) != 0)) {
    StepFail(sys);
    return;
  }
  if (!Checking(sys)) {
    std::uint16_t& a = MRegister(sys, o->target);
    a = op(a, o->value);
  }
  StepDone(sys);
}

std::uint16_t Saturated(std::uint32_t v) {
  return static_cast<std::uint16_t>(v > kLargest ? kLargest : v);
}

std::uint16_t Assigned(std::uint16_t, std::uint16_t b) {
  return b;
}
std::uint16_t Sum(std::uint16_t a, std::uint16_t b) {
  return Saturated(std::uint32_t{a} + b);
}
std::uint16_t Difference(std::uint16_t a, std::uint16_t b) {
  return static_cast<std::uint16_t>(b > a ? 0 : a - b);
}
std::uint16_t Product(std::uint16_t a, std::uint16_t b) {
  return Saturated(std::uint32_t{a} * b);
}
std::uint16_t BitsAnd(std::uint16_t a, std::uint16_t b) {
  return static_cast<std::uint16_t>(a & b);
}
std::uint16_t BitsOr(std::uint16_t a, std::uint16_t b) {
  return static_cast<std::uint16_t>(a | b);
}

struct RegisterPair {
  int first = 0;
  int second = 0;
};

// Two register names of the given kinds, separated by a comma.
std::optional<RegisterPair> ReadPair(System& sys, DeclarationKind first, DeclarationKind second) {
  const std::optional<int> a = ParseRegister(sys, first);
  if (!a || CurrentByte(sys) != ',') return std::nullopt;
  const std::optional<int> b = ParseRegister(sys, second);
  if (!b) return std::nullopt;
  return RegisterPair{*a, *b};
}

using PairEffect = void (*)(System& sys, RegisterPair pair);

void RunPair(System& sys, DeclarationKind first, DeclarationKind second, PairEffect effect) {
  const std::optional<RegisterPair> pair = ReadPair(sys, first, second);
  if (!pair) {
    StepFail(sys);
    return;
  }
  if (!Checking(sys)) effect(sys, *pair);
  StepDone(sys);
}

void SetText(std::uint8_t* wm, const std::uint8_t* text) {
  int n = 0;
  while (n < kScriptBufferSize - 1 && text[n] != 0) {
    wm[n] = text[n];
    ++n;
  }
  wm[n] = 0;
}

constexpr DeclarationKind kM = DeclarationKind::kMem;
constexpr DeclarationKind kWm = DeclarationKind::kWmem;

}  // namespace

void HandleSetm(System& sys) {
  RunArithmetic(sys, Assigned, Rest::kIgnored);
}

void HandleAddm(System& sys) {
  RunArithmetic(sys, Sum, Rest::kIgnored);
}

void HandleSubm(System& sys) {
  RunArithmetic(sys, Difference, Rest::kIgnored);
}

void HandleMulm(System& sys) {
  RunArithmetic(sys, Product, Rest::kIgnored);
}

void HandleMemand(System& sys) {
  RunArithmetic(sys, BitsAnd, Rest::kRefused);
}

void HandleMemor(System& sys) {
  RunArithmetic(sys, BitsOr, Rest::kRefused);
}

// "A, B" divides A rounding up; "A, B, Q, R" leaves the quotient and the
// remainder in Q and R. A divisor of 0 gives 0 everywhere.
void HandleDivm(System& sys) {
  const std::optional<RegisterAndValue> o = ReadRegisterAndValue(sys);
  if (!o) {
    StepFail(sys);
    return;
  }
  std::optional<RegisterPair> results;
  if (CurrentByte(sys) == ',') {
    results = ReadPair(sys, kM, kM);
    if (!results) {
      StepFail(sys);
      return;
    }
  }
  if (!Checking(sys)) {
    const std::uint16_t a = MRegister(sys, o->target);
    const std::uint16_t b = o->value;
    const std::uint16_t q = b == 0 ? 0 : static_cast<std::uint16_t>(a / b);
    const std::uint16_t r = b == 0 ? 0 : static_cast<std::uint16_t>(a % b);
    if (results) {
      MRegister(sys, results->first) = q;
      MRegister(sys, results->second) = r;
    } else {
      MRegister(sys, o->target) = static_cast<std::uint16_t>(q + (r != 0 ? 1 : 0));
    }
  }
  StepDone(sys);
}

void HandleLenwm(System& sys) {
  RunPair(sys, kM, kWm, [](System& s, RegisterPair p) {
    MRegister(s, p.first) = static_cast<std::uint16_t>(WmTextLength(WmRegister(s, p.second)));
  });
}

// The first five digits of the text, wherever they stand, form the number.
void HandleCnvwn(System& sys) {
  RunPair(sys, kWm, kM, [](System& s, RegisterPair p) {
    const std::uint8_t* text = WmRegister(s, p.first);
    std::uint8_t digits[kDecimalFieldWidth];
    int count = 0;
    for (int i = 0; i < kScriptBufferSize && text[i] != 0 && count < kDecimalFieldWidth; ++i) {
      if (text[i] >= '0' && text[i] <= '9') digits[count++] = text[i];
    }
    std::uint8_t field[kDecimalFieldWidth];
    const int fill = kDecimalFieldWidth - count;
    for (int i = 0; i < fill; ++i) field[i] = '0';
    for (int i = 0; i < count; ++i) field[fill + i] = digits[i];
    // An overflow comes back as 65535, which is the result wanted.
    MRegister(s, p.second) = ConvertDecimalField(s, field, false).value;
  });
}

void HandleCnvnw(System& sys) {
  RunPair(sys, kM, kWm, [](System& s, RegisterPair p) {
    SetText(WmRegister(s, p.second), DecimalText(MRegister(s, p.first)).data());
  });
}

void HandleCnvwc(System& sys) {
  RunPair(sys, kWm, kM,
          [](System& s, RegisterPair p) { MRegister(s, p.second) = WmRegister(s, p.first)[0]; });
}

void HandleCnvcw(System& sys) {
  RunPair(sys, kM, kWm, [](System& s, RegisterPair p) {
    std::uint8_t* wm = WmRegister(s, p.second);
    wm[0] = static_cast<std::uint8_t>(MRegister(s, p.first) & 0xFF);
    wm[1] = 0;
  });
}

void HandleKnjchk(System& sys) {
  RunPair(sys, kWm, kM, [](System& s, RegisterPair p) {
    const std::uint8_t first = WmRegister(s, p.first)[0];
    MRegister(s, p.second) = first != 0 && IsLeadByte(s, first) ? 1 : 0;
  });
}

}  // namespace kvt
