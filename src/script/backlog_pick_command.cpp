#include "script/backlog_pick_command.h"

#include <algorithm>

#include "script/handler_contract.h"
#include "script/operands.h"
#include "system/system.h"
#include "tools/backlog_viewer.h"
#include "widgets/screen_save.h"

namespace kvt {

namespace {

// The viewer over the program's screen, which comes back after it. A line
// left with ESC leaves the register as it was.
Outcome RunBlset(System& sys, const RegisterOperand& o) {
  SaveScreen(sys);
  const std::optional<int> picked = PickBacklogLine(sys);
  RestoreScreen(sys);
  if (!picked) return StepDone();
  std::uint8_t* text = WmRegister(sys, o.reg);
  const std::uint8_t* line = sys.backlog_viewer.edit_line.data();
  std::copy_n(line, *picked, text);
  text[*picked] = 0;
  return StepDone();
}

}  // namespace

constinit const CommandHandler kBlsetHandler =
    MakeHandler<RegisterOperand, ParseRegisterOperand<DeclarationKind::kWmem>, RunBlset>();

}  // namespace kvt
