// The call of a command's handler as the interpreter and the check pass
// make it, and the one place where a handler's outcome changes the state
// of the running program: the program counter's next step, the command in
// progress, the error and the command's error report, the end and the
// chain to the next program. Inline: it runs for every command of every
// program.
#pragma once

#include "script/command_table.h"
#include "script/handler_contract.h"
#include "system/system.h"

namespace kvt {

// Prints the error report of the current command (its keyword joined to
// "mistake is found in the command", at column 5 of the cursor's row, in
// its own colour, the colour in force back after it) and sets error 1.
void ReportFailure(System& sys);

// Marks the running program to end after this step, as a kEnd or kChain
// outcome asks: the end flag, the end message, the error cleared, the
// registers kept or not, and for a chain the request to the terminal loop
// with the next load's options in the loader's flags.
void EndAsAsked(System& sys, Outcome outcome);

// Ends the current command as its outcome says. A pending command stays
// current with its sub-state; a failure leaves the rest to the caller.
[[gnu::always_inline]] inline void ApplyOutcome(System& sys, Outcome outcome) {
  ScriptState& s = sys.script;
  std::uint16_t step = 1;
  std::uint8_t direction = 0;
  switch (outcome.kind) {
    case OutcomeKind::kDone:
      break;
    case OutcomeKind::kSkipNext:
      step = 2;
      break;
    case OutcomeKind::kPending:
      return;
    case OutcomeKind::kFail:
      ReportFailure(sys);
      return;
    case OutcomeKind::kJump:
      // A target at or before the program counter is reached going back.
      if (outcome.target <= s.program_counter) {
        step = static_cast<std::uint16_t>(s.program_counter - outcome.target);
        direction = 1;
      } else {
        step = static_cast<std::uint16_t>(outcome.target - s.program_counter);
      }
      break;
    case OutcomeKind::kEnd:
    case OutcomeKind::kChain:
      EndAsAsked(sys, outcome);
      break;
  }
  s.current_command = 0;
  s.sub_state = 0;
  s.step = step;
  s.direction = direction;
}

// Begins the command of the number at the parse position: its parse step
// keeps the operand; in check mode that is all (a sound operand ends as
// StepDone), otherwise its run step follows. The outcome is applied. An
// unknown number sets the error to 2 and changes nothing else.
inline void DispatchCommand(System& sys, int number) {
  ScriptState& s = sys.script;
  const CommandRow* row = FindCommand(number);
  if (row == nullptr) {
    s.error = 2;
  } else if (s.check_mode == 1) {
    ApplyOutcome(sys, row->handler->parse(sys, s.operand) ? StepDone() : StepFail());
  } else {
    ApplyOutcome(sys, row->handler->begin(sys, s.operand));
  }
}

// Runs the current command again on the operand kept when it began, and
// applies the outcome.
inline void ResumeCommand(System& sys) {
  ScriptState& s = sys.script;
  const CommandRow* row = FindCommand(s.current_command);
  if (row == nullptr) {
    s.error = 2;
  } else {
    ApplyOutcome(sys, row->handler->run(sys, s.operand));
  }
}

}  // namespace kvt
