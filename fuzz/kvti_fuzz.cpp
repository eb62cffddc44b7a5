// Fuzz target: the "KVTI" settings parser on arbitrary bytes. Every text
// field must stay zero-terminated inside its buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/kvti_parser.h"

namespace {

// Receives what the parser delivers: text is checked as it arrives or stays in settings until the
// parse is over, and the three serial callbacks do nothing because they carry no text.
struct Target : kvt::KvtiTarget {
  kvt::StartupSettings settings;
  kvt::StartupSettings& Settings() override { return settings; }
  void ApplySettingsString(const std::uint8_t* text) override {
    // The zero must be among the first 20 bytes: one at index 19 passes, one at index 20 aborts.
    if (std::memchr(text, 0, 20) == nullptr) std::abort();
  }
  void SetUartWriteDelay(std::uint8_t) override {}
  void SetLfAfterReceivedCr() override {}
  void SetLfAfterSentCr() override {}
};

template <std::size_t N>
void CheckTerminated(const std::array<std::uint8_t, N>& field) {
  // N comes from the field's own type, so a text of N - 1 characters plus its zero still passes.
  if (std::memchr(field.data(), 0, N) == nullptr) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Built anew for each input, so a failure depends on that input alone.
  Target target;
  kvt::KvtiParser parser(target);
  parser.Reset();
  for (std::size_t i = 0; i < size; ++i) parser.Feed(data[i]);
  // Runs before the checks, and for empty input directly after Reset.
  parser.Finish();
  const kvt::StartupSettings& s = target.settings;
  CheckTerminated(s.program_pattern);
  CheckTerminated(s.upload_pattern);
  CheckTerminated(s.binary_pattern);
  CheckTerminated(s.shell_path);
  for (const auto& item : s.dos_menu_items) CheckTerminated(item);
  return 0;
}
