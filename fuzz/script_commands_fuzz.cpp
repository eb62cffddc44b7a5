// libFuzzer target: random programs of the script's line, time and console
// commands, checked, then run on the fake line and the fake clock.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/scratch_directory.h"
#include "fuzz/script_commands_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string directory = kvt::fuzz::ScratchDirectory("kvt-script");
  if (const char* problem = kvt::fuzz::RunScriptCommandsInput(data, size, directory)) {
    std::fprintf(stderr, "script commands: %s\n", problem);
    std::abort();
  }
  return 0;
}
