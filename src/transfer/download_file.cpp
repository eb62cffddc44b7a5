#include "transfer/download_file.h"

#include <algorithm>
#include <array>

#include "platform/file_slots.h"
#include "platform/strings.h"
#include "system/system.h"
#include "tools/file_name_check.h"

namespace kvt {

namespace {

constexpr std::uint8_t kPlainFiles = 0;
constexpr std::uint8_t kNoAttributes = 0;
constexpr int kBaseMax = 8;
constexpr std::array<std::uint8_t, 4> kBackupExtension{'.', 'K', 'B', 'K'};
// The directory part, eight base characters, ".KBK" and the zero.
using BackupName = std::array<std::uint8_t, kFileNameBufferSize + kBaseMax + 5>;

// A name the download may write to: a DOS 8.3 name, not empty, no wildcard.
bool NameUsable(System& sys, const std::uint8_t* name, NameAnalysis& a) {
  a = AnalyseName(sys, name, kFileNameBufferSize);
  return NameFitsDos(a) && a.length != 0 && !a.has_wildcard;
}

// The directory part of the given name, the base of the entry found (its
// characters before the dot, eight at most) and ".KBK".
BackupName FormBackupName(const std::uint8_t* name, const NameAnalysis& a,
                          const std::uint8_t* found) {
  BackupName backup{};
  auto out = std::copy(name, name + a.file_part, backup.begin());
  for (int i = 0; i < kBaseMax && found[i] != 0 && found[i] != '.'; ++i) *out++ = found[i];
  std::copy(kBackupExtension.begin(), kBackupExtension.end(), out);
  return backup;
}

bool Exists(System& sys, const std::uint8_t* name) {
  return FindFirst(sys, name, kPlainFiles, sys.file_name.find_record) == 0;
}

// True when the backup's own name is that of the entry found, as DOS
// compares names (letters case-blind): the file is named like its backup,
// and moving "the old backup" out of the way would delete the file itself.
// A double-byte character whose trail byte is a letter may compare equal
// to another; the download is then refused, which deletes nothing.
bool BackupIsTheFile(const BackupName& backup, int file_part, const std::uint8_t* found) {
  const std::uint8_t* own = backup.data() + file_part;
  int i = 0;
  for (; own[i] != 0 && found[i] != 0; ++i) {
    if (AsciiUpper(own[i]) != AsciiUpper(found[i])) return false;
  }
  return own[i] == found[i];
}

}  // namespace

DownloadFileOutcome OpenDownloadFile(System& sys) {
  const std::uint8_t* name = sys.platform.current_file_name.name.data();
  NameAnalysis a;
  if (!NameUsable(sys, name, a)) return DownloadFileOutcome::kRefused;
  if (Exists(sys, name)) {
    const std::uint8_t* found = sys.file_name.find_record.data() + host::FindRecordLayout::kName;
    const BackupName backup = FormBackupName(name, a, found);
    if (BackupIsTheFile(backup, a.file_part, found)) return DownloadFileOutcome::kNamedLikeBackup;
    if (Exists(sys, backup.data()) && FileDelete(sys, backup.data()) != 0) {
      return DownloadFileOutcome::kNotMovedAside;
    }
    if (FileRename(sys, name, backup.data()) != 0) return DownloadFileOutcome::kNotMovedAside;
  }
  // The name is free now: whatever still holds it (a link, dangling or to a
  // directory, or a directory) refuses the create, and nothing is ever
  // written through a link.
  if (FileCreateNew(sys, kSlotTransfer, name, kNoAttributes) != 0) {
    return DownloadFileOutcome::kFileError;
  }
  return DownloadFileOutcome::kCreated;
}

}  // namespace kvt
