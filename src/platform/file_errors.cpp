/*
 * Keeps file errors as a set of flags that pile up until an operation succeeds. RecordFileResult
 * turns a DOS code into a flag through ErrorIndex, and DosError later turns the set flags into
 * texts from a table built at compile time. A failure is therefore still listed after later
 * failures, but not after a later success.
 */
#include "platform/file_errors.h"

#include "system/system.h"

namespace kvt {
namespace {

using ErrorTextTable = std::array<std::array<std::uint8_t, kErrorTextLength + 1>, kErrorFlagCount>;

// Shorter texts are padded so that each one covers a longer one shown
// before it in the same place.
constexpr ErrorTextTable MakeTexts() {
  const char* texts[kErrorFlagCount] = {
      "no error",               // no flag set
      "function code invalid",  // 1
      "no file",                // 2
      "path name is invalid",   // 3
      "a lot of open files",    // 4
      "access was denied",      // 5
      "handle is invalid",      // 6
      "no capacity",            // 7
      "Others",                 // 8: every other code, and a short write
      "access is invalid",      // 9: code 12
      "no file",                // 10: code 18, the end of a search
  };
  ErrorTextTable table{};
  for (int i = 0; i < kErrorFlagCount; ++i) {
    int n = 0;
    // A text may have at most 21 characters, as "function code invalid" does; the zero would
    // overwrite a 22nd.
    for (; texts[i][n] != 0; ++n) table[i][n] = static_cast<std::uint8_t>(texts[i][n]);
    for (; n < kErrorTextLength; ++n) table[i][n] = ' ';
    table[i][kErrorTextLength] = 0;
  }
  return table;
}

constexpr ErrorTextTable kErrorTexts = MakeTexts();

}  // namespace

int ErrorIndex(std::uint16_t dos_code) {
  if (dos_code >= 1 && dos_code <= 7) return dos_code;
  if (dos_code == 12) return 9;
  if (dos_code == 18) return 10;
  return 8;
}

const std::uint8_t* ErrorText(int index) {
  if (index < 0 || index >= kErrorFlagCount) index = 0;
  return kErrorTexts[index].data();
}

int RecordFileResult(System& sys, std::uint16_t dos_code) {
  auto& flags = sys.platform.file_error_flags;
  if (dos_code == 0) {
    for (int i = 1; i < kErrorFlagCount; ++i) flags[i] = 0;
    return 0;
  }
  // Earlier flags stay set: code 5 and then 32 leave flags 5 and 8, listed as "access was denied"
  // and "Others".
  flags[ErrorIndex(dos_code)] = 1;
  return 1;
}

ErrorListing DosError(System& sys, int row, int column) {
  auto& flags = sys.platform.file_error_flags;
  ErrorListing listing{.row = row - 1, .column = column - 1};
  for (int i = 1; i < kErrorFlagCount; ++i) {
    // Two flags can share a text: codes 2 and 18 list "no file" twice.
    if (flags[i] != 0) listing.texts[listing.count++] = ErrorText(i);
  }
  listing.listed = listing.count != 0;
  if (!listing.listed) listing.texts[listing.count++] = ErrorText(0);
  flags[0] = listing.listed ? 1 : 0;
  return listing;
}

}  // namespace kvt
