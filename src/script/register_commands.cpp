// The M register commands and the conversions between M and WM registers.
// Every handler reads its whole operand before it changes anything, so a
// failing command leaves the registers as they were.
#include "script/register_commands.h"

#include <cstdint>
#include <optional>

#include "platform/strings.h"
#include "script/handler_contract.h"
#include "script/operands.h"
#include "script/script_messages.h"
#include "system/system.h"

namespace kvt {

namespace {

// The largest value an M register can hold; sums and products stop here instead of wrapping round
// to a small number.
constexpr std::uint32_t kLargest = 0xFFFF;

// B is already reduced to its value here, while A stays a register number: the run step must read
// A as well as write it.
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

template <Rest R>
std::optional<RegisterAndValue> ParseArithmetic(System& sys) {
  const std::optional<RegisterAndValue> o = ReadRegisterAndValue(sys);
  // After B, the kRefused form accepts only the operand's terminating zero; the kIgnored form
  // leaves trailing bytes unread and succeeds.
  if (!o || (R == Rest::kRefused && CurrentByte(sys) != 0)) return std::nullopt;
  return o;
}

// A = A op B.
template <Arithmetic Op>
Outcome RunArithmetic(System& sys, const RegisterAndValue& o) {
  // A reference into the register file, so the line below both reads the old A and stores the new
  // one.
  std::uint16_t& a = MRegister(sys, o.target);
  a = Op(a, o.value);
  return StepDone();
}

// The parse and run steps are template arguments, so each operation gets its own pair of functions
// and the handler needs no field that says which operation it is.
template <Arithmetic Op, Rest R>
constexpr CommandHandler ArithmeticHandler() {
  return MakeHandler<RegisterAndValue, ParseArithmetic<R>, RunArithmetic<Op>>();
}

// Takes the exact 32-bit result, so the excess is still visible: 65000 + 1000 arrives as 66000 and
// leaves as 65535.
std::uint16_t Saturated(std::uint32_t v) {
  return static_cast<std::uint16_t>(v > kLargest ? kLargest : v);
}

// The old value of A is unused; the parameter is there to fit the Arithmetic signature.
std::uint16_t Assigned(std::uint16_t, std::uint16_t b) {
  return b;
}
std::uint16_t Sum(std::uint16_t a, std::uint16_t b) {
  return Saturated(std::uint32_t{a} + b);
}
// Stops at 0 instead of wrapping: 5 - 7 gives 0, not 65534.
std::uint16_t Difference(std::uint16_t a, std::uint16_t b) {
  return static_cast<std::uint16_t>(b > a ? 0 : a - b);
}
std::uint16_t Product(std::uint16_t a, std::uint16_t b) {
  // Widening a first matters: two 16-bit operands would be multiplied as int, which 65535 * 65535
  // overflows, while the product 4294836225 still fits in 32 unsigned bits.
  return Saturated(std::uint32_t{a} * b);
}
std::uint16_t BitsAnd(std::uint16_t a, std::uint16_t b) {
  return static_cast<std::uint16_t>(a & b);
}
std::uint16_t BitsOr(std::uint16_t a, std::uint16_t b) {
  return static_cast<std::uint16_t>(a | b);
}

using PairEffect = void (*)(System& sys, RegisterPair pair);

template <PairEffect Effect>
Outcome RunPair(System& sys, const RegisterPair& pair) {
  Effect(sys, pair);
  return StepDone();
}

// First and Second are the register kinds in the order they are written. Which of the two receives
// the result is up to Effect: Lenwm writes the first, the conversions the second.
template <DeclarationKind First, DeclarationKind Second, PairEffect Effect>
constexpr CommandHandler PairHandler() {
  return MakeHandler<RegisterPair, ParseRegisterPair<First, Second>, RunPair<Effect>>();
}

// Copies at most 255 characters, so the terminating zero always fits in the 256-byte register.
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

// "A, B" divides A rounding up; "A, B, Q, R" leaves the quotient and the
// remainder in Q and R. A divisor of 0 gives 0 everywhere.
struct DivmOperand {
  RegisterAndValue divided;
  std::optional<RegisterPair> results;
};

std::optional<DivmOperand> ParseDivm(System& sys) {
  const std::optional<RegisterAndValue> o = ReadRegisterAndValue(sys);
  if (!o) return std::nullopt;
  std::optional<RegisterPair> results;
  // Without a comma the short form is chosen and whatever follows B is ignored; after a comma both
  // result registers are required, or the whole command fails.
  if (CurrentByte(sys) == ',') {
    results = ParseRegisterPair<kM, kM>(sys);
    if (!results) return std::nullopt;
  }
  return DivmOperand{*o, results};
}

Outcome RunDivm(System& sys, const DivmOperand& o) {
  // Both inputs are copied before any register is written, so Q or R may be the same register as A
  // or B.
  const std::uint16_t a = MRegister(sys, o.divided.target);
  const std::uint16_t b = o.divided.value;
  const std::uint16_t q = b == 0 ? 0 : static_cast<std::uint16_t>(a / b);
  const std::uint16_t r = b == 0 ? 0 : static_cast<std::uint16_t>(a % b);
  if (o.results) {
    MRegister(sys, o.results->first) = q;
    // Written after the quotient: when Q and R name one register, it ends up with the remainder.
    MRegister(sys, o.results->second) = r;
  } else {
    // 7 by 2 has quotient 3 and remainder 1, so A becomes 4; 6 by 2 leaves 3. The increment cannot
    // overflow, since a remainder needs a divisor of at least 2 and the quotient is then at most
    // 32767.
    MRegister(sys, o.divided.target) = static_cast<std::uint16_t>(q + (r != 0 ? 1 : 0));
  }
  return StepDone();
}

void Lenwm(System& s, RegisterPair p) {
  MRegister(s, p.first) = static_cast<std::uint16_t>(WmTextLength(WmRegister(s, p.second)));
}

// The first five digits of the text, wherever they stand, form the number.
void Cnvwn(System& s, RegisterPair p) {
  const std::uint8_t* text = WmRegister(s, p.first);
  std::uint8_t digits[kDecimalFieldWidth];
  int count = 0;
  for (int i = 0; i < kScriptBufferSize && text[i] != 0 && count < kDecimalFieldWidth; ++i) {
    if (text[i] >= '0' && text[i] <= '9') digits[count++] = text[i];
  }
  std::uint8_t field[kDecimalFieldWidth];
  // Zeros on the left bring the digits to full field width: "a1b23" becomes 00123, and a text
  // without digits becomes 00000.
  const int fill = kDecimalFieldWidth - count;
  for (int i = 0; i < fill; ++i) field[i] = '0';
  for (int i = 0; i < count; ++i) field[fill + i] = digits[i];
  // An overflow comes back as 65535, which is the result wanted.
  MRegister(s, p.second) = ConvertDecimalField(s, field, false).value;
}

void Cnvnw(System& s, RegisterPair p) {
  // The temporary array from DecimalText lives until the end of this statement, long enough for
  // SetText to copy it.
  SetText(WmRegister(s, p.second), DecimalText(MRegister(s, p.first)).data());
}

void Cnvwc(System& s, RegisterPair p) {
  // An empty text yields 0, its terminating zero.
  MRegister(s, p.second) = WmRegister(s, p.first)[0];
}

void Cnvcw(System& s, RegisterPair p) {
  std::uint8_t* wm = WmRegister(s, p.second);
  // Only the low byte is kept, so 0x0141 gives "A"; a low byte of 0 gives an empty text.
  wm[0] = static_cast<std::uint8_t>(MRegister(s, p.first) & 0xFF);
  wm[1] = 0;
}

void Knjchk(System& s, RegisterPair p) {
  const std::uint8_t first = WmRegister(s, p.first)[0];
  // An empty text gives 0 without asking IsLeadByte.
  MRegister(s, p.second) = first != 0 && IsLeadByte(s, first) ? 1 : 0;
}

}  // namespace

// constinit has the handlers built at compile time, so they are complete before any start-up code
// could use them. The header's extern declarations give these const objects external linkage.
constinit const CommandHandler kSetmHandler = ArithmeticHandler<Assigned, Rest::kIgnored>();
constinit const CommandHandler kAddmHandler = ArithmeticHandler<Sum, Rest::kIgnored>();
constinit const CommandHandler kSubmHandler = ArithmeticHandler<Difference, Rest::kIgnored>();
constinit const CommandHandler kMulmHandler = ArithmeticHandler<Product, Rest::kIgnored>();
constinit const CommandHandler kMemandHandler = ArithmeticHandler<BitsAnd, Rest::kRefused>();
constinit const CommandHandler kMemorHandler = ArithmeticHandler<BitsOr, Rest::kRefused>();
constinit const CommandHandler kDivmHandler = MakeHandler<DivmOperand, ParseDivm, RunDivm>();
constinit const CommandHandler kLenwmHandler = PairHandler<kM, kWm, Lenwm>();
constinit const CommandHandler kCnvwnHandler = PairHandler<kWm, kM, Cnvwn>();
constinit const CommandHandler kCnvnwHandler = PairHandler<kM, kWm, Cnvnw>();
constinit const CommandHandler kCnvwcHandler = PairHandler<kWm, kM, Cnvwc>();
constinit const CommandHandler kCnvcwHandler = PairHandler<kM, kWm, Cnvcw>();
constinit const CommandHandler kKnjchkHandler = PairHandler<kWm, kM, Knjchk>();

}  // namespace kvt
