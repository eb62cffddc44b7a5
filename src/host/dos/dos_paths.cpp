/*
 * Turns a DOS name into a host path by walking it once, component by component, inside a fixed
 * HostPath. Start picks the drive and copies in the directory the name is relative to; Resolve
 * then cuts the rest at separators, and AddComponent appends, skips or steps back for each piece.
 * The walk stops at the first error code stored in the HostPath. Drive roots and current
 * directories are worked out once in the constructor and kept without a trailing "/", so the host
 * root stays an empty string until the end of Resolve.
 */
#include "host/dos/dos_paths.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>

namespace kvt::host {
namespace {

constexpr std::size_t kComponentMax = 255;  // NAME_MAX of the host

// A host directory without its trailing "/"; "" for the root.
std::string Normalized(const std::string& dir) {
  char resolved[PATH_MAX];
  // Resolving symbolic links here lets the constructor compare roots and the working directory as
  // plain prefixes. A directory that realpath cannot resolve is kept as written.
  std::string path = realpath(dir.c_str(), resolved) != nullptr ? std::string(resolved) : dir;
  while (!path.empty() && path.back() == '/') path.pop_back();
  return path;
}

bool SameIgnoringAsciiCase(const char* a, const char* b, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    // Bytes of non-ASCII UTF-8 characters are all 80h or above, so they must match exactly.
    if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

bool HasWildcard(DosName component) {
  for (std::size_t i = 0; i < component.size(); ++i) {
    // A trail byte may itself lie in the lead range; skipping it keeps it from swallowing a "*"
    // that follows.
    if (IsSjisLead(component[i])) {
      ++i;
    } else if (component[i] == '*' || component[i] == '?') {
      return true;
    }
  }
  return false;
}

// Index just behind the last separator outside a pair; 0 when there is none.
std::size_t AfterLastSeparator(DosName name) {
  std::size_t after = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (IsSjisLead(name[i])) {
      ++i;
    } else if (IsSeparator(name[i])) {
      after = i + 1;
    }
  }
  return after;
}

}  // namespace

DosPaths::DosPaths(const std::vector<DriveMapping>& drives, NameCodec& codec) : codec_(codec) {
  for (std::string& root : roots_) root = "";
  for (const DriveMapping& mapping : drives) {
    // Letters count in upper case only: 'a' gives 32 and is ignored like any index outside 0-25. A
    // later mapping of the same letter wins.
    int index = mapping.letter - 'A';
    if (index >= 0 && index < kDriveCount) roots_[index] = Normalized(mapping.directory);
  }
  char cwd[PATH_MAX];
  std::string working = getcwd(cwd, sizeof cwd) != nullptr ? Normalized(cwd) : std::string();
  for (int d = 0; d < kDriveCount; ++d) {
    const std::string& root = roots_[d];
    // The check of the next character keeps "/srv/ab" out of the root "/srv/a". An empty root
    // contains every absolute directory.
    bool inside = working.compare(0, root.size(), root) == 0 &&
                  (working.size() == root.size() || working[root.size()] == '/');
    current_[d] = !working.empty() && inside ? working : root;
  }
}

DosName DosPaths::Start(DosName name, HostPath& out) {
  out = HostPath{};
  out.drive = current_drive();
  if (name.size() >= 2 && name[1] == ':') {
    std::uint8_t letter = name[0];
    if (letter >= 'a' && letter <= 'z') letter = static_cast<std::uint8_t>(letter - 32);
    if (letter < 'A' || letter > 'Z') {
      out.code = kDosPathNotFound;
      return {};
    }
    out.drive = letter - 'A';
    name = name.subspan(2);
  }
  // "C:\X" starts at the root of the drive, "C:X" at its current directory.
  const std::string& base =
      !name.empty() && IsSeparator(name[0]) ? roots_[out.drive] : current_[out.drive];
  if (base.size() + 1 > kHostPathMax) {
    out.code = kDosPathNotFound;
    return {};
  }
  std::memcpy(out.text.data(), base.data(), base.size());
  out.length = base.size();
  out.text[out.length] = 0;
  return name;
}

void DosPaths::AddComponent(DosName component, bool last, HostPath& out) {
  // Reset for each component, so the last one decides: "A\B\" ends in an empty component and
  // leaves this false. Doubled separators also give empty components, which add nothing.
  out.named = false;
  if (component.empty() || (component.size() == 1 && component[0] == '.')) return;
  if (component.size() == 2 && component[0] == '.' && component[1] == '.') {
    // Up one level, but never above the drive's own directory.
    std::size_t floor = RootLength(out);
    if (out.length > floor) {
      std::size_t cut = out.length;
      while (cut > floor && out.text[cut - 1] != '/') --cut;
      // With the root "/srv/c" (floor 6) and "/srv/c/A/B" (length 10), the scan stops at cut 9 and
      // the length becomes 8, which leaves "/srv/c/A".
      out.length = cut > floor ? cut - 1 : floor;
      out.text[out.length] = 0;
    }
    return;
  }
  char host_name[kComponentMax + 1];
  int n = codec_.ToHost(component, std::span<char>(host_name, kComponentMax));
  if (n <= 0) {
    out.code = kDosPathNotFound;
    return;
  }
  auto size = static_cast<std::size_t>(n);
  host_name[size] = 0;
  // The two extra bytes are the "/" in front and the terminating zero.
  if (out.length + 1 + size + 1 > kHostPathMax) {
    out.code = kDosPathNotFound;
    return;
  }
  std::size_t dir_length = out.length;
  out.named = true;
  out.text[out.length++] = '/';
  std::memcpy(out.text.data() + out.length, host_name, size + 1);
  out.length += size;

  struct stat st;
  // lstat does not follow links, so a link whose target is missing still counts as an existing
  // name.
  if (lstat(out.c_str(), &st) == 0) return;
  // Not there as given: look for a name that differs only in ASCII case.
  out.text[dir_length] = 0;
  DIR* dir = opendir(dir_length == 0 ? "/" : out.c_str());
  // The zero cut the buffer to the parent directory just for opendir; the "/" must return before
  // the path is used again.
  out.text[dir_length] = '/';
  bool found = false;
  if (dir != nullptr) {
    while (dirent* entry = readdir(dir)) {
      // Equal length lets the entry's spelling overwrite the given one in place. If several
      // entries differ only in case, the first one readdir delivers is taken.
      if (std::strlen(entry->d_name) == size &&
          SameIgnoringAsciiCase(entry->d_name, host_name, size)) {
        std::memcpy(out.text.data() + dir_length + 1, entry->d_name, size);
        found = true;
        break;
      }
    }
    closedir(dir);
  }
  // A missing last component is no error here, since the caller may be about to create it; it
  // keeps the spelling given.
  if (!found && !last) out.parent_missing = true;
}

void DosPaths::Resolve(DosName name, HostPath& out) {
  if (name.size() > kDosNameMax) {
    out = HostPath{};
    out.code = kDosPathNotFound;
    return;
  }
  DosName rest = Start(name, out);
  if (!out.ok()) return;
  std::size_t begin = 0;
  for (std::size_t i = 0; i <= rest.size() && out.ok(); ++i) {
    if (i < rest.size() && IsSjisLead(rest[i])) {
      ++i;  // the trail byte belongs to its character, whatever its value
      // A lead byte at the very end has moved i to rest.size(), so it falls through and the last
      // component is still closed and handed on, where the conversion refuses the half character.
      if (i < rest.size()) continue;
    }
    if (i == rest.size() || IsSeparator(rest[i])) {
      DosName component = rest.subspan(begin, std::min(i, rest.size()) - begin);
      if (HasWildcard(component)) {
        out.code = kDosPathNotFound;
        return;
      }
      // In "A\B\" the empty piece after B is the last one, so a missing B sets parent_missing.
      AddComponent(component, i >= rest.size(), out);
      begin = i + 1;
    }
  }
  if (out.ok() && out.length == 0) {
    out.text[0] = '/';
    out.text[1] = 0;
    out.length = 1;
  }
}

DosName DosPaths::ResolveDirectory(DosName pattern, HostPath& out) {
  if (pattern.size() > kDosNameMax) {
    out = HostPath{};
    out.code = kDosPathNotFound;
    return {};
  }
  // The drive prefix belongs to the directory part even without a separator.
  std::size_t skip = pattern.size() >= 2 && pattern[1] == ':' ? 2 : 0;
  std::size_t after = skip + AfterLastSeparator(pattern.subspan(skip));
  // "C:\A\*.TXT" gives after = 5: "C:\A\" is resolved and "*.TXT" returned as a view into the
  // caller's bytes. Only the last component can hold wildcards, as Resolve refuses them in the
  // directory part.
  Resolve(pattern.first(after), out);
  return pattern.subspan(after);
}

}  // namespace kvt::host
