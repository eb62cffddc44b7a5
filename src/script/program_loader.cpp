#include "script/program_loader.h"

#include "core/system.h"
#include "platform/file_slots.h"

namespace kvt {

void LoadProgram(System& sys) {
  FileClose(sys, kSlotLoader);
}

void CheckProgram(System& sys) {
  (void)sys;
}

void LoadStartupScript(System& sys) {
  LoadProgram(sys);
}

}  // namespace kvt
