// One parse of arbitrary bytes as a key file, shared by the libFuzzer target
// and the test that replays its corpus. Key files are outside input: any
// bytes must parse to events or to one error line, every event within its
// limits and no text longer than the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "host/keyboard/key_file_parser.h"
#include "host/video/cp932_table.h"

namespace kvt::fuzz {

// Returns nullptr when every check held, else what went wrong.
inline const char* RunKeyFileInput(const std::uint8_t* data, std::size_t size) {
  static const host::Cp932Table table;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const host::KeyFileParse parse = host::ParseKeyFile(text, table);
  if (!parse.error.empty() && !parse.script.empty()) return "a refused file still gives events";
  for (const host::KeyEvent& e : parse.script.Events()) {
    switch (e.kind) {
      case host::KeyEvent::Kind::kKeys:
        if (e.keys.count < 1 || e.keys.count > 2) return "an event holds no key or too many";
        break;
      case host::KeyEvent::Kind::kWait:
        if (e.wait < 0 || e.wait > host::kMaxKeyFileWaitMs * host::kMilli) {
          return "a wait is out of range";
        }
        break;
      case host::KeyEvent::Kind::kWaitFor:
        if (e.text.empty() || e.text.size() > size) return "a waited-for text is empty or too long";
        break;
    }
  }
  return nullptr;
}

}  // namespace kvt::fuzz
