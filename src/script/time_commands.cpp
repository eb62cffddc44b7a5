// Every handler reads its whole operand before it changes anything, so a
// failing command leaves the registers as they were.
#include "script/time_commands.h"

#include <array>
#include <cstdint>
#include <optional>

#include "console/screen.h"
#include "console/terminal_output.h"
#include "platform/timers.h"
#include "script/handler_contract.h"
#include "script/operands.h"
#include "script/script_messages.h"
#include "script/time_arithmetic.h"
#include "system/system.h"
#include "widgets/saved_colour.h"

namespace kvt {

namespace {

constexpr DeclarationKind kT = DeclarationKind::kTimem;
constexpr DeclarationKind kM = DeclarationKind::kMem;

constexpr int kLastMonth = 12;
constexpr int kLastDay = 31;
constexpr int kLastHour = 23;
constexpr int kLastMinute = 59;
// ADDTIME's largest day count; a larger one is cut to it, not refused.
constexpr int kMostDays = 255;
constexpr std::uint16_t kMostSeconds = 255;
// TIME 0 pauses this many hundredths inside its step.
constexpr std::uint8_t kShortPause = 50;
// sub_state is 0 on the first step of a longer TIME and holds this value once its timer has been
// started.
constexpr std::uint8_t kSubStateWaiting = 1;
// Bright white, the colour DISPTIME shows its numbers in.
constexpr std::uint8_t kTimeColour = 70;

// Register numbers start at 1 and the array at 0, so register 1 is t[0]. The number is not checked
// here; it has to be one that ParseRegister returned.
TimeRegister& TRegister(System& sys, int register_number) {
  return sys.script.registers.t[static_cast<std::size_t>(register_number - 1)];
}

// Cuts at the top only: 300 with a largest of 255 gives 255, while 0 passes through. A caller that
// needs at least 1 tests for 0 itself.
int Limited(std::uint16_t value, int largest) {
  return value > largest ? largest : value;
}

// A value in a list of values: "#" and a number or an M register. An empty
// value fails.
std::optional<std::uint16_t> ReadListValue(System& sys) {
  // Peeking leaves the parse position where it was, so ParseValue starts from the same place as
  // without this test.
  const std::uint8_t next = PeekByte(sys);
  if (next == ',' || next == 0) return std::nullopt;
  return ParseValue(sys);
}

// The register and, for "T, y, m, d, h, i", the five values; a field whose
// value is "=" keeps the register's own.
constexpr int kSettimeFields = 5;
// values and kept_fields share one index order: year, month, day, hour, minute. The values are
// held as written; the limits are applied when the command runs.
struct SettimeOperand {
  int reg = 0;
  bool from_clock = true;
  std::array<std::uint16_t, kSettimeFields> values{};
  std::uint8_t kept_fields = 0;  // bit k: field k is "="
};

std::optional<SettimeOperand> ParseSettime(System& sys) {
  const std::optional<int> reg = ParseRegister(sys, kT);
  if (!reg) return std::nullopt;
  SettimeOperand o{.reg = *reg};
  if (CurrentByte(sys) == 0) return o;
  o.from_clock = false;
  // Each pass begins on the comma before its field and ends on the byte behind the field. A list
  // that is too short therefore fails at the comma test, and a sixth field fails at the end test
  // after the loop.
  for (int k = 0; k < kSettimeFields; ++k) {
    if (CurrentByte(sys) != ',') return std::nullopt;
    if (PeekByte(sys) == '=') {
      // The first step lands on "=", the second on the byte behind it, where the next pass expects
      // its comma. The field's entry in values stays 0 and is not used.
      NextByte(sys);
      NextByte(sys);
      // The shift binds before the "|": keeping the month and the day sets bits 1 and 2, which
      // makes 6.
      o.kept_fields = static_cast<std::uint8_t>(o.kept_fields | 1 << k);
      continue;
    }
    const std::optional<std::uint16_t> value = ReadListValue(sys);
    if (!value) return std::nullopt;
    o.values[static_cast<std::size_t>(k)] = *value;
  }
  if (CurrentByte(sys) != 0) return std::nullopt;
  return o;
}

Outcome RunSettime(System& sys, const SettimeOperand& o) {
  TimeRegister& t = TRegister(sys, o.reg);
  if (o.from_clock) {
    const host::DosDate date = sys.host.dos.Date();
    const host::DosTime time = sys.host.dos.Time();
    t = TimeRegister{.year = date.year,
                     .month = date.month,
                     .day = date.day,
                     .hour = time.hour,
                     .minute = time.minute};
    return StepDone();
  }
  // The register's fields as they are before the assignment below; a kept field takes its value
  // from here.
  const std::array<std::uint16_t, kSettimeFields> own{t.year, t.month, t.day, t.hour, t.minute};
  std::array<std::uint16_t, kSettimeFields> v{};
  for (std::size_t k = 0; k < v.size(); ++k) {
    v[k] = (o.kept_fields >> k & 1) != 0 ? own[k] : o.values[k];
  }
  // Kept fields pass the same limits as written ones, so a month or day of 0 in the register
  // becomes 1. A day up to 31 is let through for every month and Normalised carries the excess: 31
  // February 2023 becomes 3 March.
  t = Normalised(WideDateTime{.year = v[0],
                              .month = v[1] == 0 ? 1 : Limited(v[1], kLastMonth),
                              .day = v[2] == 0 ? 1 : Limited(v[2], kLastDay),
                              .hour = Limited(v[3], kLastHour),
                              .minute = Limited(v[4], kLastMinute)});
  return StepDone();
}

struct AddtimeOperand {
  int reg = 0;
  std::uint16_t days = 0;
  std::uint16_t hours = 0;
  std::uint16_t minutes = 0;
};

// All three values are required. An unused one has to be written as 0, since an empty one fails.
std::optional<AddtimeOperand> ParseAddtime(System& sys) {
  const std::optional<int> reg = ParseRegister(sys, kT);
  if (!reg) return std::nullopt;
  std::array<std::uint16_t, 3> values{};
  for (std::uint16_t& value : values) {
    if (CurrentByte(sys) != ',') return std::nullopt;
    const std::optional<std::uint16_t> v = ReadListValue(sys);
    if (!v) return std::nullopt;
    value = *v;
  }
  if (CurrentByte(sys) != 0) return std::nullopt;
  return AddtimeOperand{*reg, values[0], values[1], values[2]};
}

// The limits apply to the duration before it is added, so 25 hours count as 23 and are not turned
// into a day and an hour. Carries come only from the sum.
Outcome RunAddtime(System& sys, const AddtimeOperand& o) {
  TimeRegister& t = TRegister(sys, o.reg);
  t = AddedDuration(t, Limited(o.days, kMostDays), Limited(o.hours, kLastHour),
                    Limited(o.minutes, kLastMinute));
  return StepDone();
}

// The condition holds only when the first time is strictly later than the second; equal times do
// not meet it.
Outcome RunCmptime(System& sys, const RegisterPair& pair) {
  return DoneIf(CompareTimes(TRegister(sys, pair.first), TRegister(sys, pair.second)) > 0);
}

struct SubtimeOperand {
  RegisterPair times;
  int result = 0;
};

std::optional<SubtimeOperand> ParseSubtime(System& sys) {
  const std::optional<RegisterPair> times = ParseRegisterPair<kT, kT>(sys);
  if (!times || CurrentByte(sys) != ',') return std::nullopt;
  const std::optional<int> result = ParseRegister(sys, kM);
  if (!result) return std::nullopt;
  return SubtimeOperand{*times, *result};
}

// The difference runs from the first register to the second, so the earlier time belongs first;
// the other way round the result is 0.
Outcome RunSubtime(System& sys, const SubtimeOperand& o) {
  MRegister(sys, o.result) =
      SecondsBetween(TRegister(sys, o.times.first), TRegister(sys, o.times.second));
  return StepDone();
}

struct DisptimeOperand {
  int reg = 0;
  bool line_end = true;
};

// The register name may be followed by nothing or by ";", which keeps the cursor on the line by
// leaving out the line end.
std::optional<DisptimeOperand> ParseDisptime(System& sys) {
  const std::optional<int> reg = ParseRegister(sys, kT);
  if (!reg) return std::nullopt;
  const std::uint8_t end = CurrentByte(sys);
  if (end != 0 && end != ';') return std::nullopt;
  return DisptimeOperand{*reg, end != ';'};
}

// The unit labels, each a cyan colour sequence, a blank, the kanji and a
// blank.
constexpr std::uint8_t kYearLabel[] = "\x1b[36m \x94\x4e ";    // 年
constexpr std::uint8_t kMonthLabel[] = "\x1b[36m \x8c\x8e ";   // 月
constexpr std::uint8_t kDayLabel[] = "\x1b[36m \x93\xfa ";     // 日
constexpr std::uint8_t kHourLabel[] = "\x1b[36m \x8e\x9e ";    // 時
constexpr std::uint8_t kMinuteLabel[] = "\x1b[36m \x95\xaa ";  // 分
constexpr std::uint8_t kLineEnd[] = "\r\n";

Outcome RunDisptime(System& sys, const DisptimeOperand& o) {
  const TimeRegister t = TRegister(sys, o.reg);
  const SavedColour saved = SaveColour(sys);
  SetColourNumber(sys, kTimeColour, 1);
  const std::pair<std::uint16_t, const std::uint8_t*> fields[] = {
      {t.year, kYearLabel}, {t.month, kMonthLabel},   {t.day, kDayLabel},
      {t.hour, kHourLabel}, {t.minute, kMinuteLabel},
  };
  // The text from DecimalText is a temporary that lives until the end of its statement, so its
  // pointer is used within the same call and not kept.
  for (const auto& [value, label] : fields) {
    PrintString(sys, DecimalText(value).data());
    PrintString(sys, label);
    // The label has just switched the colour to cyan, so the number colour is set again for the
    // next value.
    SetColourNumber(sys, kTimeColour, 1);
  }
  if (o.line_end) PrintString(sys, kLineEnd);
  RestoreColour(sys, saved);
  return StepDone();
}

// WSTIME's letters as bits, in the order the fields are written.
constexpr int kMostLetters = 5;
// A letter's index here is also its bit in WstimeOperand::fields and its place in the values array
// of RunWstime, so the three must keep the same order.
constexpr std::array<std::uint8_t, kMostLetters> kFieldLetters{'Y', 'M', 'D', 'H', 'I'};
struct WstimeOperand {
  int text = 0;
  int time = 0;
  std::uint8_t fields = 0;  // bit k: the k-th of kFieldLetters
};

// The letters may come in any order, but at least one is needed. A repeated letter sets its bit
// only once yet still counts towards the limit of five, so a sixth letter fails even if it repeats
// an earlier one.
std::optional<WstimeOperand> ParseWstime(System& sys) {
  const std::optional<int> text = ParseRegister(sys, DeclarationKind::kWmem);
  if (!text || CurrentByte(sys) != ',') return std::nullopt;
  const std::optional<int> time = ParseRegister(sys, kT);
  if (!time || CurrentByte(sys) != ',') return std::nullopt;
  WstimeOperand o{*text, *time};
  int letters = 0;
  for (std::uint8_t c = NextByte(sys); c != 0; c = NextByte(sys)) {
    std::size_t k = 0;
    while (k < kFieldLetters.size() && kFieldLetters[k] != c) ++k;
    // An index equal to the size means that no field letter matched.
    if (k == kFieldLetters.size() || ++letters > kMostLetters) return std::nullopt;
    o.fields = static_cast<std::uint8_t>(o.fields | 1 << k);
  }
  if (letters == 0) return std::nullopt;
  return o;
}

// Writes the chosen fields as two digits each with nothing between them, in the order of
// kFieldLetters: "IH" at 9:05 gives "0905". The longest result is ten digits and the closing zero.
Outcome RunWstime(System& sys, const WstimeOperand& o) {
  const TimeRegister& t = TRegister(sys, o.time);
  const std::array<int, kMostLetters> values{t.year, t.month, t.day, t.hour, t.minute};
  std::uint8_t* wm = WmRegister(sys, o.text);
  int n = 0;
  for (std::size_t k = 0; k < values.size(); ++k) {
    if ((o.fields >> k & 1) == 0) continue;
    // Only the last two digits are kept, so the year 2024 is written as "24".
    const int two_digits = values[k] % 100;
    wm[n++] = static_cast<std::uint8_t>('0' + two_digits / 10);
    wm[n++] = static_cast<std::uint8_t>('0' + two_digits % 10);
  }
  wm[n] = 0;
  return StepDone();
}

// The weekday is that of the current DOS date, not of a T register.
Outcome RunWeek(System& sys, const RegisterOperand& o) {
  MRegister(sys, o.reg) = sys.host.dos.Date().weekday;
  return StepDone();
}

struct PauseOperand {
  std::uint8_t seconds = 0;
};

// A number above 255 fails here instead of being cut as in ADDTIME, so the narrowing to one byte
// loses nothing.
std::optional<PauseOperand> ParseTime(System& sys) {
  const std::optional<std::uint16_t> n = ParseNumber(sys, true);
  if (!n || *n > kMostSeconds || CurrentByte(sys) != 0) return std::nullopt;
  return PauseOperand{static_cast<std::uint8_t>(*n)};
}

// TIME 0 pauses inside its step; a longer pause waits on the seconds timer
// turn by turn, so received data is shown meanwhile.
Outcome RunTime(System& sys, const PauseOperand& o) {
  if (o.seconds == 0) {
    DelayHundredths(sys, kShortPause);
    return StepDone();
  }
  ScriptState& s = sys.script;
  SecondsTimer& timer = sys.platform.seconds_timer_b;
  // The first step starts the timer and returns pending; later steps only poll it. Progress is
  // kept in sub_state and the timer because the operand is constant, and without the test each
  // step would start the wait afresh.
  if (s.sub_state == 0) {
    s.sub_state = kSubStateWaiting;
    // The seconds value is taken now, so that the first second counted is
    // a whole one and n means n - 1 to n seconds.
    PollSecondsTimer(sys, timer);
    StartSecondsTimer(timer, o.seconds);
    return StepPending();
  }
  // The timer has to be polled on each step before expired is read, so that the test sees its
  // present state.
  PollSecondsTimer(sys, timer);
  return timer.expired == 1 ? StepDone() : StepPending();
}

}  // namespace

// Each handler joins a parser to the run function that takes its operand type. The parsers return
// std::nullopt for a faulty operand and leave the T and M registers alone; changes to them belong
// in the run functions.
constinit const CommandHandler kTimeHandler = MakeHandler<PauseOperand, ParseTime, RunTime>();
constinit const CommandHandler kSettimeHandler =
    MakeHandler<SettimeOperand, ParseSettime, RunSettime>();
constinit const CommandHandler kDisptimeHandler =
    MakeHandler<DisptimeOperand, ParseDisptime, RunDisptime>();
constinit const CommandHandler kAddtimeHandler =
    MakeHandler<AddtimeOperand, ParseAddtime, RunAddtime>();
constinit const CommandHandler kCmptimeHandler =
    MakeHandler<RegisterPair, ParseRegisterPair<kT, kT>, RunCmptime>();
constinit const CommandHandler kSubtimeHandler =
    MakeHandler<SubtimeOperand, ParseSubtime, RunSubtime>();
constinit const CommandHandler kWstimeHandler =
    MakeHandler<WstimeOperand, ParseWstime, RunWstime>();
constinit const CommandHandler kWeekHandler =
    MakeHandler<RegisterOperand, ParseRegisterOperand<kM>, RunWeek>();

}  // namespace kvt
