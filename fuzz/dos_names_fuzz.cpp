// Feeds arbitrary bytes to the DOS name handling: path resolution (drives,
// separators, pairs, dots, case-blind lookup), search patterns and the
// conversion of host names into short names. Only reading services are
// used, against a scratch directory with a few entries.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "fuzz/scratch_directory.h"
#include "host/dos/dos_find.h"
#include "host/dos/posix_dos.h"

namespace {

// The scratch directory with a few entries.
std::string ScratchDirectory() {
  std::string pattern = kvt::fuzz::ScratchDirectory("kvt-fuzz");
  mkdir((pattern + "/Sub").c_str(), 0755);
  for (const char* name : {"/ReadMe.txt", "/Sub/a.b", "/\xE8\xA1\xA8.txt", "/.hidden"}) {
    std::ofstream(pattern + name) << name;
  }
  return pattern;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kvt::host;
  static const std::string root = ScratchDirectory();
  static FakeClock clock;
  static Machine machine{clock};
  static PosixDos dos{machine, {DriveMapping{'C', root}}, {}};

  DosName name(data, size);
  DosResult<std::uint16_t> h = dos.Open(name, 0);
  if (h.ok()) dos.Close(h.value);
  std::array<std::uint8_t, kFindRecordSize> record{};
  DosResult<bool> found = dos.FindFirst(name, kAttrDirectory, record);
  for (int i = 0; found.ok() && i < 8; ++i) found = dos.FindNext(record);

  NameCodec codec;
  std::string host(reinterpret_cast<const char*>(data), size);
  std::array<std::uint8_t, FindRecordLayout::kNameSize> text;
  ShortName form;
  HostShortName(codec, host.c_str(), text, form);
  ParsePattern(name, form);
  return 0;
}
