#include "script/line_commands.h"

#include "core/system.h"
#include "script/handler_contract.h"

namespace kvt {

void HandleSend(System& sys) {
  NotBuilt(sys);
}
void HandleSendwm(System& sys) {
  NotBuilt(sys);
}
void HandleSendm(System& sys) {
  NotBuilt(sys);
}

}  // namespace kvt
