// Directory searches of find first and find next: 8.3 wildcard patterns
// (name and extension matched apart, "?" also matches the blank padding,
// "*" fills the rest of its field), host names shown as DOS short names in
// upper case, and a small table of open searches that the cookie in the
// reserved bytes of the find record points back into.
#pragma once

#include <dirent.h>

#include <array>
#include <cstdint>
#include <span>

#include "host/dos/dos_services.h"
#include "host/dos/name_codec.h"

namespace kvt::host {

// A name or a pattern in the 11-byte form of a directory entry: 8 bytes of
// name and 3 of extension, both padded with blanks.
using ShortName = std::array<std::uint8_t, 11>;

// Builds the match template of a pattern component. Returns false when it
// holds bytes no DOS name may hold.
bool ParsePattern(DosName pattern, ShortName& out);
// The DOS short name of a host name ("NAME.EXT", upper case, zero-terminated)
// and its 11-byte form. Returns false when the host name has none: it does
// not convert to Shift-JIS or is not a valid 8.3 name.
bool HostShortName(NameCodec& codec, const char* host_name,
                   std::array<std::uint8_t, FindRecordLayout::kNameSize>& text, ShortName& form);
bool PatternMatches(const ShortName& pattern, const ShortName& name);

class DosSearches {
 public:
  static constexpr int kSearchCount = 8;

  explicit DosSearches(NameCodec& codec) : codec_(codec) {}
  ~DosSearches();
  DosSearches(const DosSearches&) = delete;
  DosSearches& operator=(const DosSearches&) = delete;

  // Takes over dir and fills the record with the first match; code 18 when
  // nothing matches. The oldest search gives way when the table is full.
  DosResult<bool> First(DIR* dir, const ShortName& pattern, std::uint8_t attributes,
                        std::span<std::uint8_t, kFindRecordSize> record);
  // Continues the search the record belongs to; code 18 at its end or when
  // the record belongs to no open search.
  DosResult<bool> Next(std::span<std::uint8_t, kFindRecordSize> record);

 private:
  struct Search {
    DIR* dir = nullptr;
    ShortName pattern{};
    std::uint8_t attributes = 0;
    std::uint32_t serial = 0;
  };

  // Fills the record with the search's next entry, or ends the search.
  DosResult<bool> Advance(int slot, std::span<std::uint8_t, kFindRecordSize> record);
  void End(int slot);

  NameCodec& codec_;
  std::array<Search, kSearchCount> searches_{};
  std::uint32_t next_serial_ = 1;
};

}  // namespace kvt::host
