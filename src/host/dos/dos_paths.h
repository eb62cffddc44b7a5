// Translation of DOS path names into host paths: the drive letter through
// the drive table, "\" and "/" as separators (read lead-byte aware, so the
// 5Ch trail byte of a pair such as 表, 95h 5Ch, stays in its character),
// "." and ".." kept inside the drive, each component converted from
// Shift-JIS to UTF-8 and looked up case-blind when it does not exist as
// given. All buffers are fixed; a name that does not fit is refused.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "host/command_line.h"
#include "host/dos/dos_services.h"
#include "host/dos/name_codec.h"

namespace kvt::host {

inline constexpr std::size_t kHostPathMax = 4096;
// A DOS name longer than this is refused (the path buffers of DOS are
// shorter still).
inline constexpr std::size_t kDosNameMax = 127;
inline constexpr int kDriveCount = 26;
inline constexpr int kDefaultDrive = 2;  // C

struct HostPath {
  std::uint16_t code = kDosOk;  // the DOS error that refused the name, or 0
  int drive = kDefaultDrive;    // 0 is A
  bool parent_missing = false;  // a directory on the way does not exist
  bool named = false;           // ends in a name, not in a separator, "." or ".."
  std::size_t length = 0;
  std::array<char, kHostPathMax> text{};

  const char* c_str() const { return text.data(); }
  bool ok() const { return code == kDosOk; }
};

class DosPaths {
 public:
  // drives: letters mapped to host directories; every other drive is "/".
  // The working directory of the process is the current directory of each
  // drive whose host directory contains it.
  DosPaths(const std::vector<DriveMapping>& drives, NameCodec& codec);

  // Resolves a file or directory name; wildcards are refused.
  void Resolve(DosName name, HostPath& out);
  // Resolves the directory part of a search pattern into out and returns
  // the last component (the pattern itself), unconverted.
  DosName ResolveDirectory(DosName pattern, HostPath& out);
  // The host directory of a drive (0 is A); "" stands for "/".
  const std::string& Root(int drive) const { return roots_[drive]; }
  int current_drive() const { return kDefaultDrive; }

 private:
  // Splits off the drive and starts out at the directory a name is relative
  // to; returns the rest of the name.
  DosName Start(DosName name, HostPath& out);
  // Adds one DOS component to out; last tells whether more follow.
  void AddComponent(DosName component, bool last, HostPath& out);
  std::size_t RootLength(const HostPath& path) const { return roots_[path.drive].size(); }

  NameCodec& codec_;
  std::array<std::string, kDriveCount> roots_;
  std::array<std::string, kDriveCount> current_;
};

// True for the bytes that separate path components.
constexpr bool IsSeparator(std::uint8_t b) {
  return b == '\\' || b == '/';
}

}  // namespace kvt::host
