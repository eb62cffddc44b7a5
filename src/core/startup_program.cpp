#include "core/startup_program.h"

#include "core/system.h"
#include "platform/file_slots.h"

namespace kvt {

void LoadStartupProgram(System& sys) {
  if (sys.core.load_startup_program != nullptr) {
    sys.core.load_startup_program(sys);
    return;
  }
  FileClose(sys, kSlotLoader);
}

}  // namespace kvt
