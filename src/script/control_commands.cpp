#include "script/control_commands.h"

#include <optional>

#include "core/system.h"
#include "platform/strings.h"
#include "platform/timers.h"
#include "script/handler_contract.h"
#include "script/operands.h"
#include "script/received_text.h"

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

// A WM register given as "$" and its name, or a literal: true for "$".
bool RegisterSelected(System& sys) {
  ScriptState& s = Script(sys);
  if (s.image.buffer[s.parse_position + 1] != '$') return false;
  NextByte(sys);
  return true;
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

}  // namespace

void HandleGoto(System& sys) {
  const std::optional<int> target = ReadJumpTarget(sys, true);
  if (!target) {
    StepFail(sys);
    return;
  }
  if (Checking(sys)) {
    StepDone(sys);
    return;
  }
  JumpTo(sys, *target);
}

void HandleGosub(System& sys) {
  ScriptState& s = Script(sys);
  const std::optional<int> target = ReadJumpTarget(sys, false);
  if (!target) {
    StepFail(sys);
    return;
  }
  if (Checking(sys)) {
    StepDone(sys);
    return;
  }
  GosubStack& g = s.gosub;
  if (g.depth >= kGosubDepth) {
    StepFail(sys);
    return;
  }
  g.entries[g.depth++] = static_cast<std::uint16_t>(s.program_counter + 1);
  JumpTo(sys, *target);
}

void HandleReturn(System& sys) {
  if (Checking(sys)) {
    StepDone(sys);
    return;
  }
  GosubStack& g = Script(sys).gosub;
  if (g.depth == 0) {
    StepFail(sys);
    return;
  }
  const int target = g.entries[g.depth - 1];
  --g.depth;
  JumpTo(sys, target);
}

void HandleDeclaration(System& sys) {
  StepDone(sys);
}

void HandleEnd(System& sys) {
  ScriptState& s = Script(sys);
  const std::uint8_t* operand = &s.image.buffer[s.parse_position + 1];
  if ((operand[0] != '0' && operand[0] != '1') || operand[1] != 0) {
    StepFail(sys);
    return;
  }
  if (!Checking(sys)) {
    s.end_message = operand[0] == '1' ? 1 : 0;
    s.loader.keep_registers = 0;
    s.error = 0;
    s.end = 1;
  }
  StepDone(sys);
}

void HandleMjmp(System& sys) {
  ScriptState& s = Script(sys);
  const std::optional<int> reg = ParseRegister(sys, DeclarationKind::kMem);
  if (!reg) {
    StepFail(sys);
    return;
  }
  StepDone(sys);
  if (Checking(sys)) return;
  const int p = s.program_counter;
  int distance = MRegister(sys, *reg);
  if (distance == 0) distance = 1;
  // Beyond the program the jump lands on the last stored command.
  if (p + distance >= s.image.count) distance = s.image.count - 1 - p;
  s.step = static_cast<std::uint16_t>(distance);
}

void HandleIfm(System& sys) {
  const std::optional<int> a = ParseRegister(sys, DeclarationKind::kMem);
  if (!a || CurrentByte(sys) != ',') {
    StepFail(sys);
    return;
  }
  const std::optional<std::uint16_t> b = ParseValue(sys);
  if (!b || CurrentByte(sys) != ',') {
    StepFail(sys);
    return;
  }
  const int relations = ParseRelations(sys);
  if (relations == 0) {
    StepFail(sys);
    return;
  }
  if (Checking(sys)) {
    StepDone(sys);
    return;
  }
  const std::uint16_t value = MRegister(sys, *a);
  const bool holds = ((relations & 1) != 0 && value == *b) ||
                     ((relations & 2) != 0 && value > *b) || ((relations & 4) != 0 && value < *b);
  if (holds) {
    StepDone(sys);
  } else {
    SkipNext(sys);
  }
}

void HandleIfw(System& sys) {
  ScriptState& s = Script(sys);
  std::uint8_t* pattern = s.pattern.data();
  if (RegisterSelected(sys)) {
    const std::optional<int> reg = ParseRegister(sys, DeclarationKind::kWmem);
    if (!reg) {
      StepFail(sys);
      return;
    }
    if (Checking(sys)) {
      StepDone(sys);
      return;
    }
    const std::uint8_t* text = WmRegister(sys, *reg);
    int n = 0;
    while (text[n] != 0 && n < kScriptBufferSize - 1) {
      pattern[n] = text[n];
      ++n;
    }
    pattern[n] = 0;
  } else {
    if (Checking(sys)) {
      StepDone(sys);
      return;
    }
    int n = 0;
    while (NextByte(sys) != 0 && n < kScriptBufferSize - 1) pattern[n++] = CurrentByte(sys);
    pattern[n] = 0;
  }
  const bool wildcards = s.current_command == kCmdWifw;
  if (pattern[0] == 0 || s.received.count == 0 || !MatchWaitString(sys, wildcards)) {
    SkipNext(sys);
  } else {
    StepDone(sys);
  }
}

void HandleIfwm(System& sys) {
  ScriptState& s = Script(sys);
  const std::uint8_t* first = nullptr;
  if (s.image.buffer[s.parse_position + 1] == '\'') {
    // The parse position must be on the closing quote before it moves on:
    // past an unclosed text lies the next command.
    if (!ParseText(sys, TextForm::kSingleQuotes, NumberEnd::kSeparators) ||
        CurrentByte(sys) != '\'' || NextByte(sys) != ',') {
      StepFail(sys);
      return;
    }
    first = s.text_work.data();
  } else {
    const std::optional<int> reg = ParseRegister(sys, DeclarationKind::kWmem);
    if (!reg || CurrentByte(sys) != ',') {
      StepFail(sys);
      return;
    }
    first = WmRegister(sys, *reg);
  }
  const std::optional<int> second = ParseRegister(sys, DeclarationKind::kWmem);
  if (!second || CurrentByte(sys) != ',') {
    StepFail(sys);
    return;
  }
  const std::uint8_t op = NextByte(sys);
  if (op != '=' && op != '<') {
    StepFail(sys);
    return;
  }
  if (Checking(sys)) {
    StepDone(sys);
    return;
  }
  const std::uint8_t* text = WmRegister(sys, *second);
  const bool holds =
      op == '=' ? StringsEqual(first, text) == 0 : FindSubstring(first, text).result == 0;
  if (holds) {
    StepDone(sys);
  } else {
    SkipNext(sys);
  }
}

void HandleIfinkey(System& sys) {
  ScriptState& s = Script(sys);
  TerminalOptions& t = sys.terminal;
  // A waiting command is called again each turn with its operand read anew.
  if (s.sub_state != 0) s.parse_position = s.image.line_table[s.program_counter];
  const std::optional<int> reg = ParseRegister(sys, DeclarationKind::kWmem);
  if (!reg) {
    StepFail(sys);
    return;
  }
  std::optional<std::uint16_t> limit;
  if (CurrentByte(sys) == ',') {
    limit = ParseNumber(sys, true);
    if (!limit || *limit > kMaxKeyWait) {
      StepFail(sys);
      return;
    }
  } else if (s.current_command == kCmdTiminkey) {
    StepFail(sys);
    return;
  }
  if (Checking(sys)) {
    StepDone(sys);
    return;
  }
  std::uint8_t* wm = WmRegister(sys, *reg);
  if (!limit) {
    const bool pressed = t.last_key_new == 1;
    if (pressed) SetOneCharacter(wm, t.last_key);
    t.last_key_new = 0;
    if (pressed) {
      StepDone(sys);
    } else {
      SkipNext(sys);
    }
    return;
  }
  SecondsTimer& timer = sys.platform.seconds_timer_b;
  if (s.sub_state == 0) {
    s.sub_state = kSubStateWaiting;
    // The timer's seconds value is taken now, so that the first second
    // counted is a whole one and the limit n means n - 1 to n seconds.
    PollSecondsTimer(sys, timer);
    StartSecondsTimer(timer, static_cast<std::uint8_t>(*limit));
  } else {
    PollSecondsTimer(sys, timer);
    if (timer.expired == 1) {
      wm[0] = 0;
      t.last_key_new = 0;
      SkipNext(sys);
      return;
    }
  }
  if (t.last_key_new == 1) {
    SetOneCharacter(wm, t.last_key);
    t.last_key_new = 0;
    StepDone(sys);
  }
}

void HandleInkeyrst(System& sys) {
  if (!Checking(sys)) sys.terminal.last_key_new = 0;
  StepDone(sys);
}

}  // namespace kvt
