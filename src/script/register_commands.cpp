#include "script/register_commands.h"

#include "core/system.h"
#include "script/handler_contract.h"

namespace kvt {

void HandleSetm(System& sys) {
  NotBuilt(sys);
}
void HandleAddm(System& sys) {
  NotBuilt(sys);
}
void HandleSubm(System& sys) {
  NotBuilt(sys);
}
void HandleMovwm(System& sys) {
  NotBuilt(sys);
}
void HandleLenwm(System& sys) {
  NotBuilt(sys);
}
void HandleCnvwn(System& sys) {
  NotBuilt(sys);
}
void HandleCnvnw(System& sys) {
  NotBuilt(sys);
}
void HandleDivm(System& sys) {
  NotBuilt(sys);
}
void HandleMulm(System& sys) {
  NotBuilt(sys);
}
void HandleKnjchk(System& sys) {
  NotBuilt(sys);
}
void HandleWmbin(System& sys) {
  NotBuilt(sys);
}
void HandleBinwm(System& sys) {
  NotBuilt(sys);
}
void HandleCnvwc(System& sys) {
  NotBuilt(sys);
}
void HandleCnvcw(System& sys) {
  NotBuilt(sys);
}
void HandleDvwm(System& sys) {
  NotBuilt(sys);
}
void HandleMemand(System& sys) {
  NotBuilt(sys);
}
void HandleMemor(System& sys) {
  NotBuilt(sys);
}
void HandleAddwm(System& sys) {
  NotBuilt(sys);
}

}  // namespace kvt
