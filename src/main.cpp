// kvt: the command line, the choice of host backends, then the system.
#include <cstdio>
#include <string>

#include "host/command_line.h"

int main(int argc, char** argv) {
  kvt::host::ParseOutcome parsed = kvt::host::ParseCommandLine(argc, argv);
  if (!parsed.line) {
    std::fprintf(stderr, "kvt: %s (try kvt --help)\n", parsed.error.c_str());
    return 2;
  }
  const kvt::host::CommandLine& cl = *parsed.line;
  if (cl.help) {
    std::fputs(kvt::host::UsageText().c_str(), stdout);
    return 0;
  }
  if (cl.version) {
    std::printf("kvt %s\n", KVT_VERSION);
    return 0;
  }
  std::fprintf(stderr, "kvt: the terminal is not built yet; only --help and --version work\n");
  return 1;
}
