#include "script/control_commands.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>

#include "platform/strings.h"
#include "platform/timers.h"
#include "script/handler_contract.h"
#include "script/operands.h"
#include "script/program_options.h"
#include "script/received_text.h"
#include "script/wait_pattern.h"
#include "system/system.h"

namespace kvt {

namespace {

constexpr std::uint8_t kSubStateWaiting = 1;
constexpr int kMaxKeyWait = 255;

ScriptState& Script(System& sys) {
  return sys.script;
}

// The LABEL line named by the token buffer; an unknown name is printed as
// an error line.
std::optional<int> FindLabel(System& sys) {
  const std::optional<Declaration> d = FindDeclaration(sys, DeclarationKind::kLabel);
  if (!d) return std::nullopt;
  return d->index;
}

// The whole rest of the operand into the token buffer, for GOTO, whose
// operand is the label name as written.
int CopyOperandToToken(System& sys) {
  ScriptState& s = Script(sys);
  // Where the name stands keys the remembered look-up, as for ParseName.
  s.token_origin = static_cast<std::uint16_t>(s.parse_position + 1);
  int n = 0;
  while (NextByte(sys) != 0 && n < kScriptBufferSize - 1) s.token[n++] = CurrentByte(sys);
  s.token[n] = 0;
  return n;
}

// The LABEL line a jump names: GOTO's whole operand, or GOSUB's name up to
// a comma. An empty name fails; an unknown one is printed as an error line.
std::optional<int> ReadJumpTarget(System& sys, bool whole_operand) {
  const bool named = whole_operand ? CopyOperandToToken(sys) != 0 : ParseName(sys);
  if (!named) return std::nullopt;
  return FindLabel(sys);
}

// IFM's letters: bit 0 equal, bit 1 above, bit 2 below. 0 when a letter is
// missing or unknown.
int ParseRelations(System& sys) {
  int relations = 0;
  std::uint8_t c = NextByte(sys);
  if (c == 0) return 0;
  for (; c != 0; c = NextByte(sys)) {
    switch (c) {
      case 'E':
        relations |= 1;
        break;
      case 'A':
        relations |= 2;
        break;
      case 'B':
        relations |= 4;
        break;
      default:
        return 0;
    }
  }
  return relations;
}

void SetOneCharacter(std::uint8_t* wm, std::uint8_t c) {
  wm[0] = c;
  wm[1] = 0;
}

struct JumpOperand {
  int target = 0;
};

template <bool WholeOperand>
std::optional<JumpOperand> ParseJump(System& sys) {
  const std::optional<int> target = ReadJumpTarget(sys, WholeOperand);
  if (!target) return std::nullopt;
  return JumpOperand{*target};
}

Outcome RunGoto(System&, const JumpOperand& o) {
  return JumpTo(o.target);
}

Outcome RunGosub(System& sys, const JumpOperand& o) {
  ScriptState& s = Script(sys);
  GosubStack& g = s.gosub;
  if (g.depth >= kGosubDepth) return StepFail();
  g.entries[g.depth++] = static_cast<std::uint16_t>(s.program_counter + 1);
  return JumpTo(o.target);
}

Outcome RunReturn(System& sys, const NoOperand&) {
  GosubStack& g = Script(sys).gosub;
  if (g.depth == 0) return StepFail();
  const int target = g.entries[g.depth - 1];
  --g.depth;
  return JumpTo(target);
}

Outcome RunDeclaration(System&, const NoOperand&) {
  return StepDone();
}

// END "0" or END "1", and nothing else.
struct EndOperand {
  bool message = false;
};

std::optional<EndOperand> ParseEnd(System& sys) {
  ScriptState& s = Script(sys);
  const std::uint8_t* operand = &s.image.buffer[s.parse_position + 1];
  if ((operand[0] != '0' && operand[0] != '1') || operand[1] != 0) return std::nullopt;
  return EndOperand{operand[0] == '1'};
}

Outcome RunEnd(System&, const EndOperand& o) {
  return EndProgram(o.message);
}

constexpr int kLongestProgramName = 30;
constexpr char kProgramExtension[] = ".PRG";
constexpr int kProgramExtensionLength = 4;
// The longest name and its extension leave the record's zero in place.
static_assert(kLongestProgramName + kProgramExtensionLength < kFileNameBufferSize);

// RUN's operand: the next program's name, the whole rest of the operand
// (options after a comma included), or "$" and the WM register that holds
// it, with nothing after the register's name.
using RunOperand = NameOperand;
constexpr NameForm kProgramName{
    .end = 0, .register_allowed = true, .semicolon_in_name = true, .longest = kLongestProgramName};

// A name RUN can hand on has no control code in it.
bool HasNoControlCode(std::span<const std::uint8_t> name) {
  return std::none_of(name.begin(), name.end(), [](std::uint8_t b) { return b < ' '; });
}

std::optional<RunOperand> ParseRun(System& sys) {
  const std::optional<RunOperand> name = ParseNameOperand(sys, kProgramName);
  if (!name || (name->reg == 0 && !HasNoControlCode(NameBytes(sys, *name)))) return std::nullopt;
  return name;
}

// The name goes into the current file name record, its options come off
// and ".PRG" goes on; the interpreter then ends this program and the
// terminal loop loads that one.
Outcome RunRun(System& sys, const RunOperand& o) {
  std::array<std::uint8_t, kFileNameBufferSize> name{};
  const std::optional<int> length = TakeName(sys, o, name);
  if (!length || !HasNoControlCode(NameBytes(sys, o))) return StepFail();
  CurrentFileName& record = sys.platform.current_file_name;
  record.name = name;
  record.length = static_cast<std::uint8_t>(*length);
  const ProgramOptions options = CutProgramOptions(record);
  std::copy_n(kProgramExtension, kProgramExtensionLength, record.name.begin() + record.length);
  record.length = static_cast<std::uint8_t>(record.length + kProgramExtensionLength);
  return ChainProgram(options);
}

Outcome RunMjmp(System& sys, const RegisterOperand& o) {
  const ScriptState& s = Script(sys);
  const int p = s.program_counter;
  int distance = MRegister(sys, o.reg);
  if (distance == 0) distance = 1;
  // Beyond the program the jump lands on the last stored command.
  if (p + distance >= s.image.count) distance = s.image.count - 1 - p;
  return JumpTo(p + distance);
}

struct IfmOperand {
  int a = 0;
  std::uint16_t b = 0;
  int relations = 0;
};

std::optional<IfmOperand> ParseIfm(System& sys) {
  const std::optional<int> a = ParseRegister(sys, DeclarationKind::kMem);
  if (!a || CurrentByte(sys) != ',') return std::nullopt;
  const std::optional<std::uint16_t> b = ParseValue(sys);
  if (!b || CurrentByte(sys) != ',') return std::nullopt;
  const int relations = ParseRelations(sys);
  if (relations == 0) return std::nullopt;
  return IfmOperand{*a, *b, relations};
}

Outcome RunIfm(System& sys, const IfmOperand& o) {
  const std::uint16_t value = MRegister(sys, o.a);
  const int r = o.relations;
  return DoneIf(((r & 1) != 0 && value == o.b) || ((r & 2) != 0 && value > o.b) ||
                ((r & 4) != 0 && value < o.b));
}

struct IfwOperand {
  PatternSource pattern;
  bool wildcards = false;
};

std::optional<IfwOperand> ParseIfw(System& sys) {
  const bool wildcards = Script(sys).current_command == kCmdWifw;
  const std::optional<PatternSource> pattern = ParsePatternSource(sys);
  if (!pattern) return std::nullopt;
  return IfwOperand{*pattern, wildcards};
}

Outcome RunIfw(System& sys, const IfwOperand& o) {
  const bool given = LoadPattern(sys, o.pattern) != 0;
  return DoneIf(given && Script(sys).received.count != 0 && MatchWaitString(sys, o.wildcards));
}

struct IfwmOperand {
  const std::uint8_t* first = nullptr;  // the text work buffer or a register
  int second = 0;
  std::uint8_t op = 0;
};

std::optional<IfwmOperand> ParseIfwm(System& sys) {
  ScriptState& s = Script(sys);
  const std::uint8_t* first = nullptr;
  if (s.image.buffer[s.parse_position + 1] == '\'') {
    // The parse position must be on the closing quote before it moves on:
    // past an unclosed text lies the next command.
    if (!ParseText(sys, TextForm::kSingleQuotes, NumberEnd::kSeparators) ||
        CurrentByte(sys) != '\'' || NextByte(sys) != ',') {
      return std::nullopt;
    }
    first = s.text_work.data();
  } else {
    const std::optional<int> reg = ParseRegister(sys, DeclarationKind::kWmem);
    if (!reg || CurrentByte(sys) != ',') return std::nullopt;
    first = WmRegister(sys, *reg);
  }
  const std::optional<int> second = ParseRegister(sys, DeclarationKind::kWmem);
  if (!second || CurrentByte(sys) != ',') return std::nullopt;
  const std::uint8_t op = NextByte(sys);
  if (op != '=' && op != '<') return std::nullopt;
  return IfwmOperand{first, *second, op};
}

Outcome RunIfwm(System& sys, const IfwmOperand& o) {
  const std::uint8_t* text = WmRegister(sys, o.second);
  return DoneIf(o.op == '=' ? StringsEqual(o.first, text) == 0
                            : FindSubstring(o.first, text).result == 0);
}

struct KeyOperand {
  int reg = 0;
  bool waits = false;  // a time limit was given
  std::uint8_t limit = 0;
};

std::optional<KeyOperand> ParseIfinkey(System& sys) {
  const ScriptState& s = Script(sys);
  const std::optional<int> reg = ParseRegister(sys, DeclarationKind::kWmem);
  if (!reg) return std::nullopt;
  KeyOperand o{*reg};
  if (CurrentByte(sys) == ',') {
    const std::optional<std::uint16_t> limit = ParseNumber(sys, true);
    if (!limit || *limit > kMaxKeyWait) return std::nullopt;
    o.waits = true;
    o.limit = static_cast<std::uint8_t>(*limit);
  } else if (s.current_command == kCmdTiminkey) {
    return std::nullopt;
  }
  return o;
}

Outcome RunIfinkey(System& sys, const KeyOperand& o) {
  ScriptState& s = Script(sys);
  TerminalOptions& t = sys.terminal;
  std::uint8_t* wm = WmRegister(sys, o.reg);
  if (!o.waits) {
    const bool pressed = t.last_key_new == 1;
    if (pressed) SetOneCharacter(wm, t.last_key);
    t.last_key_new = 0;
    return DoneIf(pressed);
  }
  SecondsTimer& timer = sys.platform.seconds_timer_b;
  if (s.sub_state == 0) {
    s.sub_state = kSubStateWaiting;
    // The timer's seconds value is taken now, so that the first second
    // counted is a whole one and the limit n means n - 1 to n seconds.
    PollSecondsTimer(sys, timer);
    StartSecondsTimer(timer, o.limit);
  } else {
    PollSecondsTimer(sys, timer);
    if (timer.expired == 1) {
      wm[0] = 0;
      t.last_key_new = 0;
      return SkipNext();
    }
  }
  if (t.last_key_new != 1) return StepPending();
  SetOneCharacter(wm, t.last_key);
  t.last_key_new = 0;
  return StepDone();
}

Outcome RunInkeyrst(System& sys, const NoOperand&) {
  sys.terminal.last_key_new = 0;
  return StepDone();
}

}  // namespace

constinit const CommandHandler kGotoHandler = MakeHandler<JumpOperand, ParseJump<true>, RunGoto>();
constinit const CommandHandler kGosubHandler =
    MakeHandler<JumpOperand, ParseJump<false>, RunGosub>();
constinit const CommandHandler kReturnHandler = MakeHandler<NoOperand, ParseNoOperand, RunReturn>();
constinit const CommandHandler kDeclarationHandler =
    MakeHandler<NoOperand, ParseNoOperand, RunDeclaration>();
constinit const CommandHandler kEndHandler = MakeHandler<EndOperand, ParseEnd, RunEnd>();
constinit const CommandHandler kRunHandler = MakeHandler<RunOperand, ParseRun, RunRun>();
constinit const CommandHandler kMjmpHandler =
    MakeHandler<RegisterOperand, ParseRegisterOperand<DeclarationKind::kMem>, RunMjmp>();
constinit const CommandHandler kIfmHandler = MakeHandler<IfmOperand, ParseIfm, RunIfm>();
constinit const CommandHandler kIfwHandler = MakeHandler<IfwOperand, ParseIfw, RunIfw>();
constinit const CommandHandler kIfwmHandler = MakeHandler<IfwmOperand, ParseIfwm, RunIfwm>();
constinit const CommandHandler kIfinkeyHandler =
    MakeHandler<KeyOperand, ParseIfinkey, RunIfinkey>();
constinit const CommandHandler kInkeyrstHandler =
    MakeHandler<NoOperand, ParseNoOperand, RunInkeyrst>();

}  // namespace kvt
