// Key files are outside input: any bytes must parse to events or to one
// error line, never crash or run past the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "host/keyboard/key_file_parser.h"
#include "host/video/cp932_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const kvt::host::Cp932Table table;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  kvt::host::KeyFileParse parse = kvt::host::ParseKeyFile(text, table);
  if (!parse.error.empty() && !parse.script.empty()) std::abort();
  for (const kvt::host::KeyEvent& e : parse.script.Events()) {
    switch (e.kind) {
      case kvt::host::KeyEvent::Kind::kKeys:
        if (e.keys.count < 1 || e.keys.count > 2) std::abort();
        break;
      case kvt::host::KeyEvent::Kind::kWait:
        if (e.wait < 0 || e.wait > kvt::host::kMaxKeyFileWaitMs * kvt::host::kMilli) std::abort();
        break;
      case kvt::host::KeyEvent::Kind::kWaitFor:
        if (e.text.empty() || e.text.size() > size) std::abort();
        break;
    }
  }
  return 0;
}
