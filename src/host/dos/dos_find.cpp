/*
 * Walks host directories for names that fit a DOS pattern. First stores the open DIR in a slot and
 * writes the slot number and a serial into the caller's record; Next uses them to find the search
 * again, and both fetch entries through Advance. Names and patterns are compared in the same
 * blank-padded 11-byte form. A slot is free when its dir is null, and End is the one place that
 * closes a DIR.
 */
#include "host/dos/dos_find.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <ctime>

namespace kvt::host {
namespace {

// Marks a record that First has filled; Next refuses a record without it.
constexpr std::uint8_t kCookieMark = 0xA5;

// Bytes that no DOS file name holds (besides control bytes).
bool IsForbidden(std::uint8_t b) {
  if (b < 0x20 || b == 0x7F) return true;
  return std::strchr(" \"*+,./:;<=>?[\\]|", b) != nullptr;
}

std::uint8_t Upper(std::uint8_t b) {
  return b >= 'a' && b <= 'z' ? static_cast<std::uint8_t>(b - 32) : b;
}

// Copies one field (name or extension) of a pattern into its slot of the
// template; returns the index where the field ended in the source.
std::size_t ParseField(DosName source, std::size_t i, std::uint8_t* field, std::size_t width,
                       bool& valid) {
  std::size_t used = 0;
  while (i < source.size() && source[i] != '.') {
    std::uint8_t b = source[i];
    if (b == '*') {
      while (used < width) field[used++] = '?';
      ++i;
      continue;
    }
    // A pair is taken whole before the other tests, because its second byte can have the value of
    // a backslash or a lower-case letter and must be neither refused nor changed.
    if (IsSjisLead(b)) {
      if (i + 1 >= source.size()) {
        valid = false;
        return source.size();
      }
      if (used + 2 <= width) {
        field[used++] = b;
        field[used++] = source[i + 1];
      } else {
        // With 7 of 8 bytes used, a pair is dropped and the last byte stays blank; otherwise a
        // following single byte would slip into it.
        used = width;  // a pair that does not fit ends the field
      }
      i += 2;
      continue;
    }
    if (b != '?' && IsForbidden(b)) valid = false;
    // Bytes beyond the width are checked but dropped, so "LONGFILENAME" becomes "LONGFILE".
    if (used < width) field[used++] = Upper(b);
    ++i;
  }
  return i;
}

// Stores the low byte first, one byte at a time, so the target needs no alignment.
void PutWord(std::uint8_t* at, std::uint16_t value) {
  at[0] = static_cast<std::uint8_t>(value);
  at[1] = static_cast<std::uint8_t>(value >> 8);
}

std::uint32_t GetLong(const std::uint8_t* at) {
  return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
         static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

void PutLong(std::uint8_t* at, std::uint32_t value) {
  PutWord(at, static_cast<std::uint16_t>(value));
  PutWord(at + 2, static_cast<std::uint16_t>(value >> 16));
}

}  // namespace

bool ParsePattern(DosName pattern, ShortName& out) {
  // Fields not given stay blank: "*.C" becomes eight question marks, "C" and two blanks, while "*"
  // alone matches only names without an extension.
  out.fill(' ');
  bool valid = true;
  std::size_t i = ParseField(pattern, 0, out.data(), 8, valid);
  if (i < pattern.size()) {
    i = ParseField(pattern, i + 1, out.data() + 8, 3, valid);
    if (i < pattern.size()) valid = false;  // a second dot
  }
  return valid;
}

bool HostShortName(NameCodec& codec, const char* host_name,
                   std::array<std::uint8_t, FindRecordLayout::kNameSize>& text, ShortName& form) {
  std::uint8_t sjis[FindRecordLayout::kNameSize];
  // A name that needs more room than the longest 8.3 name fails here already.
  int n = codec.ToDos(std::span<const char>(host_name, std::strlen(host_name)),
                      std::span<std::uint8_t>(sjis, sizeof sjis));
  if (n <= 0 || n > 12) return false;
  form.fill(' ');
  text.fill(0);
  std::size_t name_length = 0, ext_length = 0;
  bool in_ext = false;
  for (int i = 0; i < n; ++i) {
    std::uint8_t b = sjis[i];
    bool pair = IsSjisLead(b);
    if (pair && i + 1 >= n) return false;
    if (!pair && b == '.') {
      // Refuses a second dot and a name that begins with one.
      if (in_ext || name_length == 0) return false;
      in_ext = true;
      continue;
    }
    if (!pair && IsForbidden(b)) return false;
    std::size_t width = pair ? 2 : 1;
    std::size_t& length = in_ext ? ext_length : name_length;
    // Unlike a pattern, a host name that is too long is refused, not cut: "index.html" has no
    // short name and is left out of searches.
    if (length + width > (in_ext ? 3u : 8u)) return false;
    std::uint8_t* field = form.data() + (in_ext ? 8 : 0);
    field[length++] = pair ? b : Upper(b);
    if (pair) field[length++] = sjis[++i];
  }
  // A trailing dot is refused; "NAME." would otherwise get the same form as "NAME".
  if (name_length == 0 || (in_ext && ext_length == 0)) return false;
  std::size_t at = 0;
  // Built from the form, so the text is upper case too: "readme.txt" gives "README.TXT". Host
  // names that differ only in case therefore come out the same.
  for (std::size_t i = 0; i < name_length; ++i) text[at++] = form[i];
  if (ext_length > 0) {
    text[at++] = '.';
    for (std::size_t i = 0; i < ext_length; ++i) text[at++] = form[8 + i];
  }
  return true;
}

bool PatternMatches(const ShortName& pattern, const ShortName& name) {
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '?' && pattern[i] != name[i]) return false;
  }
  return true;
}

DosSearches::~DosSearches() {
  for (int slot = 0; slot < kSearchCount; ++slot) End(slot);
}

void DosSearches::End(int slot) {
  Search& search = searches_[slot];
  if (search.dir != nullptr) closedir(search.dir);
  // Clearing dir as well makes End harmless on a slot that is already free.
  search = Search{};
}

DosResult<bool> DosSearches::First(DIR* dir, const ShortName& pattern, std::uint8_t attributes,
                                   std::span<std::uint8_t, kFindRecordSize> record) {
  // Takes the first free slot, or else the one with the lowest serial, which is the search begun
  // first, not the one used least recently.
  int slot = 0;
  for (int i = 0; i < kSearchCount; ++i) {
    if (searches_[i].dir == nullptr) {
      slot = i;
      break;
    }
    if (searches_[i].serial < searches_[slot].serial) slot = i;
  }
  End(slot);
  Search& search = searches_[slot];
  search.dir = dir;
  search.pattern = pattern;
  search.attributes = attributes;
  search.serial = next_serial_++;
  std::fill(record.begin(), record.end(), 0);
  record[0] = kCookieMark;
  record[1] = static_cast<std::uint8_t>(slot);
  PutLong(&record[2], search.serial);
  // The slot owns dir from here on. When nothing matches, Advance has already closed it, so the
  // caller must not.
  return Advance(slot, record);
}

DosResult<bool> DosSearches::Next(std::span<std::uint8_t, kFindRecordSize> record) {
  int slot = record[1];
  // The slot number comes from the caller's record, so its range is tested before it is used as an
  // index. The serial differs once the slot has gone to another search, and the old record then
  // gets code 18.
  if (record[0] != kCookieMark || slot >= kSearchCount || searches_[slot].dir == nullptr ||
      searches_[slot].serial != GetLong(&record[2])) {
    return {kDosNoMoreFiles};
  }
  return Advance(slot, record);
}

DosResult<bool> DosSearches::Advance(int slot, std::span<std::uint8_t, kFindRecordSize> record) {
  Search& search = searches_[slot];
  // The position is kept in the DIR, not in the record, so copies of one record move the same
  // search forward.
  while (dirent* entry = readdir(search.dir)) {
    if (entry->d_name[0] == '.') continue;  // dot-files stay hidden, "." and ".." too
    std::array<std::uint8_t, FindRecordLayout::kNameSize> text;
    ShortName form;
    if (!HostShortName(codec_, entry->d_name, text, form)) continue;
    if (!PatternMatches(search.pattern, form)) continue;
    struct stat st;
    // Symbolic links are followed: a link to a file is listed as a file, and a dangling one is
    // skipped.
    if (fstatat(dirfd(search.dir), entry->d_name, &st, 0) != 0) continue;
    std::uint8_t attribute;
    if (S_ISDIR(st.st_mode)) {
      // Only the directory bit filters; regular files are returned whatever attributes were asked
      // for.
      if ((search.attributes & kAttrDirectory) == 0) continue;
      attribute = kAttrDirectory;
    } else if (S_ISREG(st.st_mode)) {
      attribute = kAttrArchive;
    } else {
      continue;  // devices, pipes and sockets are no DOS files
    }
    // AT_EACCESS tests with the effective user and group, as opening the file would.
    if (faccessat(dirfd(search.dir), entry->d_name, W_OK, AT_EACCESS) != 0) {
      attribute |= kAttrReadOnly;
    }
    std::time_t mtime = st.st_mtime;
    std::tm tm{};
    localtime_r(&mtime, &tm);
    record[FindRecordLayout::kAttribute] = attribute;
    PutWord(&record[FindRecordLayout::kTime], PackTime(tm.tm_hour, tm.tm_min, tm.tm_sec));
    PutWord(&record[FindRecordLayout::kDate],
            PackDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday));
    std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
    // Sizes beyond 32 bits are held at the maximum; plain truncation would show a 5 GiB file as 1
    // GiB.
    PutLong(&record[FindRecordLayout::kSize],
            size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(size));
    std::memcpy(&record[FindRecordLayout::kName], text.data(), text.size());
    return {kDosOk, true};
  }
  // Frees the slot at once, so a further Next with this record finds no open search and gets the
  // same code.
  End(slot);
  return {kDosNoMoreFiles};
}

}  // namespace kvt::host
