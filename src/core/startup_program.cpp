#include "core/startup_program.h"

#include "platform/file_slots.h"

namespace kvt {

void LoadStartupProgram(System& sys) { FileClose(sys, kSlotLoader); }

}  // namespace kvt
