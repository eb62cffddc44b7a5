// libFuzzer target: the program loader and its check pass on arbitrary
// .PRG bytes, the first byte choosing the loader's options.
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/prg_loader_entry.h"

namespace {

// One directory for the whole run, for the file each input is written to.
const std::string& Directory() {
  static const std::string directory = [] {
    char pattern[] = "/tmp/kvt-prg-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (made == nullptr) std::abort();
    return std::string(made);
  }();
  return directory;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (const char* problem = kvt::fuzz::RunPrgLoaderInput(data, size, Directory())) {
    std::fprintf(stderr, "program loader: %s\n", problem);
    std::abort();
  }
  return 0;
}
