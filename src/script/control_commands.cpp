#include "script/control_commands.h"

#include "core/system.h"
#include "script/handler_contract.h"

namespace kvt {

void HandleGoto(System& sys) {
  NotBuilt(sys);
}
void HandleIfm(System& sys) {
  NotBuilt(sys);
}
void HandleIfw(System& sys) {
  NotBuilt(sys);
}
void HandleDeclaration(System& sys) {
  NotBuilt(sys);
}
void HandleEnd(System& sys) {
  NotBuilt(sys);
}
void HandleIfwm(System& sys) {
  NotBuilt(sys);
}
void HandleIfinkey(System& sys) {
  NotBuilt(sys);
}
void HandleInkeyrst(System& sys) {
  NotBuilt(sys);
}
void HandleGosub(System& sys) {
  NotBuilt(sys);
}
void HandleReturn(System& sys) {
  NotBuilt(sys);
}
void HandleMjmp(System& sys) {
  NotBuilt(sys);
}

}  // namespace kvt
