// What a command handler is and how it ends. A handler is two steps: its
// parse step reads and validates the whole operand into a small struct and
// has no other effect, which is all the loader's check pass calls; its run
// step acts on that struct and returns the outcome, which the interpreter
// applies. A command that waits returns StepPending and runs again on the
// next turn on the operand its parse step kept. A command that ends the
// program, or hands over to another, says so in its outcome as well and
// never writes the interpreter's end, error or chain fields itself. Also
// the stand-in of every command whose part of the system is not there yet.
#pragma once

#include <cstdint>
#include <optional>
#include <type_traits>

#include "script/program_options.h"
#include "system/system.h"

namespace kvt {

enum class OutcomeKind : std::uint8_t {
  // The next line follows.
  kDone,
  // The line after the next follows.
  kSkipNext,
  // The same command runs again on the next turn.
  kPending,
  // The command's error report (its keyword joined to "mistake is found in
  // the command") and error 1; a running program then ends with the error
  // end. Operand readers have printed their own messages before it.
  kFail,
  // The line at the target's line-table index follows.
  kJump,
  // The program ends normally after this step, with the end report when
  // end_message is set; its registers and files stay for the next program
  // when keep_registers is set, else the end clears them.
  kEnd,
  // The program ends silently after this step, and the terminal loop then
  // loads the program named in the current file name record: keeping the
  // registers with keep_registers, quietly and without the check pass
  // with skip_check.
  kChain,
};

struct Outcome {
  OutcomeKind kind = OutcomeKind::kDone;
  std::uint16_t target = 0;     // for kJump
  bool end_message = false;     // for kEnd
  bool keep_registers = false;  // for kEnd and kChain
  bool skip_check = false;      // for kChain
};

constexpr Outcome StepDone() {
  return {OutcomeKind::kDone};
}
constexpr Outcome SkipNext() {
  return {OutcomeKind::kSkipNext};
}
constexpr Outcome StepPending() {
  return {OutcomeKind::kPending};
}
constexpr Outcome StepFail() {
  return {OutcomeKind::kFail};
}
constexpr Outcome JumpTo(int target) {
  return {OutcomeKind::kJump, static_cast<std::uint16_t>(target)};
}
// The normal end, END's: the registers go with the program.
constexpr Outcome EndProgram(bool end_message) {
  return {.kind = OutcomeKind::kEnd, .end_message = end_message};
}
// The silent end that hands over to the next program, with its options.
constexpr Outcome ChainProgram(ProgramOptions next) {
  return {.kind = OutcomeKind::kChain,
          .keep_registers = next.keep_registers,
          .skip_check = next.skip_check};
}
// A condition's result: true gives StepDone, false SkipNext.
constexpr Outcome DoneIf(bool holds) {
  return holds ? StepDone() : SkipNext();
}

struct CommandHandler {
  // Reads the operand from the parse position (on the command-number byte)
  // into kept. False when the operand is faulty; the readers have printed
  // their messages and nothing else changed.
  bool (*parse)(System& sys, KeptOperand& kept);
  // Acts on the operand the parse step kept.
  Outcome (*run)(System& sys, const KeptOperand& kept);
  // The parse step and then the run step, as a command begins: a faulty
  // operand gives StepFail; the operand is kept when the command waits.
  Outcome (*begin)(System& sys, KeptOperand& kept);
};

template <typename Operand, std::optional<Operand> (*Parse)(System&)>
bool ParseInto(System& sys, KeptOperand& kept) {
  const std::optional<Operand> operand = Parse(sys);
  if (!operand) return false;
  kept.Keep(*operand);
  return true;
}

template <typename Operand, Outcome (*Run)(System&, const Operand&)>
Outcome RunKept(System& sys, const KeptOperand& kept) {
  return Run(sys, kept.Get<Operand>());
}

// Every command of a program begins here: the two steps are built into one
// body, the operand handed over in registers.
template <typename Operand, std::optional<Operand> (*Parse)(System&),
          Outcome (*Run)(System&, const Operand&)>
[[gnu::flatten]] Outcome ParseAndRun(System& sys, KeptOperand& kept) {
  const std::optional<Operand> operand = Parse(sys);
  if (!operand) return StepFail();
  const Outcome outcome = Run(sys, *operand);
  if (outcome.kind == OutcomeKind::kPending) kept.Keep(*operand);
  return outcome;
}

// A handler from a typed parse step (no value: the operand is faulty) and
// a typed run step.
template <typename Operand, std::optional<Operand> (*Parse)(System&),
          Outcome (*Run)(System&, const Operand&)>
constexpr CommandHandler MakeHandler() {
  // The operand lives in the script state while its command waits.
  static_assert(std::is_trivially_copyable_v<Operand> && std::is_trivially_destructible_v<Operand>);
  static_assert(sizeof(Operand) <= kKeptOperandSize && alignof(Operand) <= kKeptOperandAlignment);
  return {ParseInto<Operand, Parse>, RunKept<Operand, Run>, ParseAndRun<Operand, Parse, Run>};
}

// The operand of a command that takes none, or ignores what it has.
struct NoOperand {};
inline std::optional<NoOperand> ParseNoOperand(System&) {
  return NoOperand{};
}

// A command whose handler is built with a later part of the system: its
// parse step fails, so it fails as a faulty operand fails, in the check
// pass and when run.
extern const CommandHandler kNotBuilt;

// A command that older programs may still hold and that does nothing here:
// any operand is accepted and ignored, and it ends as done.
extern const CommandHandler kIgnoredHandler;

// DISP and SEND: the operand is a text with escapes (a number in it ends
// only with "_"), read into the text work buffer.
struct TextOperand {
  int length = 0;
};
std::optional<TextOperand> ParseTextOperand(System& sys);
// Hands the text of the operand to each, byte by byte.
template <void (*Each)(System& sys, std::uint8_t b)>
Outcome RunText(System& sys, const TextOperand& text) {
  const std::uint8_t* bytes = sys.script.text_work.data();
  for (int i = 0; i < text.length; ++i) Each(sys, bytes[i]);
  return StepDone();
}

}  // namespace kvt
