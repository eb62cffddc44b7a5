#include "script/console_commands.h"

#include "core/system.h"
#include "script/handler_contract.h"

namespace kvt {

void HandleDisp(System& sys) {
  NotBuilt(sys);
}
void HandlePrintwm(System& sys) {
  NotBuilt(sys);
}
void HandlePrintm(System& sys) {
  NotBuilt(sys);
}
void HandleBz(System& sys) {
  NotBuilt(sys);
}

}  // namespace kvt
