#include "script/program_options.h"

#include "system/system.h"

namespace kvt {

ProgramOptions CutProgramOptions(CurrentFileName& name) {
  ProgramOptions options;
  int comma = 0;
  while (comma < kFileNameBufferSize && name.name[comma] != 0 && name.name[comma] != ',') ++comma;
  if (comma == kFileNameBufferSize || name.name[comma] != ',') return options;
  for (int i = comma + 1; i < kFileNameBufferSize; ++i) {
    const std::uint8_t b = name.name[i];
    if (b == 'R') {
      options.keep_registers = true;
    } else if (b == 'E') {
      options.skip_check = true;
    } else {
      break;
    }
  }
  // Zeroing the whole tail lets ".PRG" follow the bare name: "MENU,RE" sets both options and
  // leaves "MENU" with length 4.
  for (int i = comma; i < kFileNameBufferSize; ++i) name.name[i] = 0;
  name.length = static_cast<std::uint8_t>(comma);
  return options;
}

void SetLoadOptions(System& sys, ProgramOptions options, bool quiet_with_e) {
  LoaderFlags& l = sys.script.loader;
  l.keep_registers = options.keep_registers ? 1 : 0;
  l.skip_check = options.skip_check ? 1 : 0;
  // Without quiet_with_e, "E" skips the check but the load still shows its messages.
  l.quiet = options.skip_check && quiet_with_e ? 1 : 0;
}

}  // namespace kvt
