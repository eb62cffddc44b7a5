#include "platform/replacing_save.h"

#include <algorithm>
#include <span>

#include "platform/file_errors.h"
#include "platform/file_slots.h"
#include "platform/strings.h"
#include "system/system.h"

namespace kvt {
namespace {

// Names are scanned as the file slots scan them: up to the zero, never
// past the longest name DOS takes.
constexpr std::size_t kNameScanLimit = 128;
constexpr std::uint16_t kTailBlock = 4096;

host::DosName NameOf(const std::uint8_t* name) {
  std::size_t n = 0;
  while (n < kNameScanLimit && name[n] != 0) ++n;
  return {name, n};
}

// The length of the target's directory part: up to and with its last
// separator or its drive's colon. A 5Ch that is the trail byte of a
// double-byte character belongs to the character.
std::size_t DirectoryLength(System& sys, host::DosName name) {
  std::size_t length = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (IsLeadByte(sys, name[i])) {
      ++i;
      continue;
    }
    if (name[i] == '\\' || name[i] == '/' || name[i] == ':') length = i + 1;
  }
  return length;
}

// Keeps the host's words for the call that just failed. A call that gave
// none is named by its error flag, as the DOS error list names it.
void TakeReason(System& sys, ReplacingSave& save) {
  std::string_view words = FileFailureReason(sys);
  std::string_view flag_text;
  if (words.empty()) {
    const auto& flags = sys.platform.file_error_flags;
    for (std::size_t i = 1; i < flags.size() && flag_text.empty(); ++i) {
      if (flags[i] == 0) continue;
      flag_text = reinterpret_cast<const char*>(ErrorText(static_cast<int>(i)));
      flag_text = flag_text.substr(0, flag_text.find_last_not_of(' ') + 1);
    }
    words = flag_text;
  }
  save.reason_size = std::min(words.size(), save.reason.size());
  std::copy_n(words.data(), save.reason_size, save.reason.begin());
}

void CloseOld(System& sys, ReplacingSave& save) {
  if (save.old_file == 0) return;
  sys.host.dos.Close(save.old_file);
  save.old_file = 0;
}

// Takes the fresh file away again. The calls made for it succeed and would
// clear the error flags; the flag of the call that failed the save is set
// again after them, so the cause stays for the user to look up.
void Discard(System& sys, ReplacingSave& save) {
  std::array<std::uint8_t, kErrorFlagCount>& flags = sys.platform.file_error_flags;
  const std::array<std::uint8_t, kErrorFlagCount> failed = flags;
  if (SlotHandle(sys, save.slot) != 0) FileClose(sys, save.slot);
  if (save.fresh[0] != 0) FileDelete(sys, save.fresh.data());
  save.fresh[0] = 0;
  for (std::size_t i = 1; i < flags.size(); ++i) flags[i] |= failed[i];
}

}  // namespace

bool BeginReplacingSave(System& sys, ReplacingSave& save, int slot, const std::uint8_t* target) {
  save.slot = slot;
  save.target = target;
  save.old_file = 0;
  save.fresh.fill(0);
  save.reason_size = 0;
  host::DosServices& dos = sys.host.dos;
  const host::DosName name = NameOf(target);

  // The old file, opened as the in-place rewrite opened it: what refuses
  // that (a read-only file, a directory) refuses the save. A missing file
  // or directory is no old file; the create below meets the latter.
  const host::DosResult<std::uint16_t> old = dos.Open(name, kOpenReadWrite);
  if (old.ok()) {
    const host::DosResult<bool> device = dos.IsDevice(old.value);
    if (device.ok() && !device.value) {
      save.old_file = old.value;
    } else {
      dos.Close(old.value);
    }
  } else if (old.code != host::kDosFileNotFound && old.code != host::kDosPathNotFound) {
    RecordFileResult(sys, old.code);
    TakeReason(sys, save);
    return false;
  }

  const std::size_t directory = DirectoryLength(sys, name);
  if (directory > kSaveDirectoryMax) {
    CloseOld(sys, save);
    RecordFileResult(sys, host::kDosPathNotFound);
    TakeReason(sys, save);
    return false;
  }
  std::array<std::uint8_t, host::kUniqueNameSize> picked{};
  if (FileCreateUnique(sys, slot, name.first(directory), picked) != 0) {
    CloseOld(sys, save);
    TakeReason(sys, save);
    return false;
  }
  std::copy_n(name.begin(), directory, save.fresh.begin());
  std::copy(picked.begin(), picked.end(), save.fresh.begin() + directory);
  return true;
}

bool CopyOldTail(System& sys, ReplacingSave& save, std::uint32_t offset) {
  if (save.old_file == 0) return true;
  host::DosServices& dos = sys.host.dos;
  const host::DosResult<std::uint32_t> at =
      dos.Seek(save.old_file, kSeekFromStart, static_cast<std::int32_t>(offset));
  if (!at.ok()) {
    RecordFileResult(sys, at.code);
    TakeReason(sys, save);
    return false;
  }
  std::array<std::uint8_t, kTailBlock> block{};
  for (;;) {
    const host::DosResult<std::uint16_t> read = dos.Read(save.old_file, block);
    if (!read.ok()) {
      RecordFileResult(sys, read.code);
      TakeReason(sys, save);
      return false;
    }
    if (read.value == 0) return true;
    if (FileWrite(sys, save.slot, block.data(), read.value).result != 0) {
      TakeReason(sys, save);
      return false;
    }
  }
}

bool FinishReplacingSave(System& sys, ReplacingSave& save, bool written) {
  bool done = written;
  if (!done && save.reason_size == 0) TakeReason(sys, save);
  if (done && FileClose(sys, save.slot) != 0) {
    TakeReason(sys, save);
    done = false;
  }
  CloseOld(sys, save);
  if (done && FileReplace(sys, save.fresh.data(), save.target) != 0) {
    TakeReason(sys, save);
    done = false;
  }
  if (done) {
    save.fresh[0] = 0;
    return true;
  }
  Discard(sys, save);
  return false;
}

}  // namespace kvt
