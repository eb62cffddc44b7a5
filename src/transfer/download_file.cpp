#include "transfer/download_file.h"

#include <algorithm>
#include <array>

#include "core/system.h"
#include "platform/file_slots.h"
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

}  // namespace

DownloadFileOutcome OpenDownloadFile(System& sys) {
  const std::uint8_t* name = sys.platform.current_file_name.name.data();
  NameAnalysis a;
  if (!NameUsable(sys, name, a)) return DownloadFileOutcome::kRefused;
  if (Exists(sys, name)) {
    const BackupName backup =
        FormBackupName(name, a, sys.file_name.find_record.data() + host::FindRecordLayout::kName);
    if (Exists(sys, backup.data()) && FileDelete(sys, backup.data()) != 0) {
      return DownloadFileOutcome::kRefused;
    }
    if (FileRename(sys, name, backup.data()) != 0) return DownloadFileOutcome::kRefused;
  }
  if (FileCreate(sys, kSlotTransfer, name, kNoAttributes) != 0) {
    return DownloadFileOutcome::kFileError;
  }
  return DownloadFileOutcome::kCreated;
}

}  // namespace kvt
