// libFuzzer target: random programs of the script's line, time and console
// commands, checked, then run on the fake line and the fake clock.
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/script_commands_entry.h"

namespace {

std::string ScratchDirectory() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/kvt-script-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  return pattern;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string directory = ScratchDirectory();
  if (const char* problem = kvt::fuzz::RunScriptCommandsInput(data, size, directory)) {
    std::fprintf(stderr, "script commands: %s\n", problem);
    std::abort();
  }
  return 0;
}
