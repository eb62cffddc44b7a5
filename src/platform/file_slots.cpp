/*
 * Carries file work from a slot number to a DOS service and turns the service's code into error
 * flags and a result of 0 or 1. Operations that book a result for a slot check its number first
 * and answer a bad one with the invalid-handle code, without calling DOS. Opening and creating
 * store the handle they get, and later calls reach the file through it until FileClose sets the
 * slot to 0. SlotHandle, SlotHoldsDiskFile and FileFailureReason book nothing in the flags.
 * Directory searches use no slot: FindFirst and FindNext share one record pointer in the platform
 * state.
 */
#include "platform/file_slots.h"

#include "platform/file_errors.h"
#include "system/system.h"

namespace kvt {
namespace {

// A name of the caller as DOS receives it: up to its zero, but never more
// than one byte beyond the longest name DOS takes, so an unterminated or
// over-long name reaches the services as a name that is too long.
constexpr std::size_t kNameScanLimit = 128;

// At most 128 bytes are looked at: a 12-byte name passes whole, a 200-byte one as its first 128
// bytes.
host::DosName NameOf(const std::uint8_t* name) {
  std::size_t n = 0;
  while (n < kNameScanLimit && name[n] != 0) ++n;
  return host::DosName(name, n);
}

bool ValidSlot(int slot) {
  return slot >= 0 && slot < kFileSlotCount;
}

host::DosServices& Dos(System& sys) {
  return sys.host.dos;
}

}  // namespace

std::uint16_t SlotHandle(System& sys, int slot) {
  return ValidSlot(slot) ? sys.platform.file_slots[slot] : 0;
}

// The slot is checked before DOS is called, since the handle of a file created for a bad slot
// would have nowhere to go. A failed call leaves the slot as it was, with the handle it held
// before.
int FileCreate(System& sys, int slot, const std::uint8_t* name, std::uint8_t attribute) {
  if (!ValidSlot(slot)) return RecordFileResult(sys, host::kDosInvalidHandle);
  host::DosResult<std::uint16_t> r = Dos(sys).Create(NameOf(name), attribute);
  if (r.ok()) sys.platform.file_slots[slot] = r.value;
  return RecordFileResult(sys, r.code);
}

int FileCreateNew(System& sys, int slot, const std::uint8_t* name, std::uint8_t attribute) {
  if (!ValidSlot(slot)) return RecordFileResult(sys, host::kDosInvalidHandle);
  host::DosResult<std::uint16_t> r = Dos(sys).CreateNew(NameOf(name), attribute);
  if (r.ok()) sys.platform.file_slots[slot] = r.value;
  return RecordFileResult(sys, r.code);
}

int FileCreateUnique(System& sys, int slot, std::span<const std::uint8_t> directory,
                     std::span<std::uint8_t, host::kUniqueNameSize> name) {
  if (!ValidSlot(slot)) return RecordFileResult(sys, host::kDosInvalidHandle);
  host::DosResult<std::uint16_t> r = Dos(sys).CreateUnique(directory, name);
  if (r.ok()) sys.platform.file_slots[slot] = r.value;
  return RecordFileResult(sys, r.code);
}

int FileOpen(System& sys, int slot, const std::uint8_t* name, std::uint8_t access) {
  if (!ValidSlot(slot)) return RecordFileResult(sys, host::kDosInvalidHandle);
  host::DosResult<std::uint16_t> r = Dos(sys).Open(NameOf(name), access);
  if (r.ok()) sys.platform.file_slots[slot] = r.value;
  return RecordFileResult(sys, r.code);
}

int FileClose(System& sys, int slot) {
  if (!ValidSlot(slot)) return RecordFileResult(sys, host::kDosInvalidHandle);
  host::DosResult<bool> r = Dos(sys).Close(sys.platform.file_slots[slot]);
  if (r.ok()) sys.platform.file_slots[slot] = 0;
  return RecordFileResult(sys, r.code);
}

FileCount FileRead(System& sys, int slot, std::uint8_t* buffer, std::uint16_t count) {
  FileCount out;
  if (!ValidSlot(slot)) {
    out.result = RecordFileResult(sys, host::kDosInvalidHandle);
    return out;
  }
  host::DosResult<std::uint16_t> r =
      Dos(sys).Read(sys.platform.file_slots[slot], std::span<std::uint8_t>(buffer, count));
  out.result = RecordFileResult(sys, r.code);
  // A failed read keeps the count of 0, which is also what a read at the end of the file can give;
  // only result tells the two apart.
  if (r.ok()) out.count = r.value;
  return out;
}

FileCount FileWrite(System& sys, int slot, const std::uint8_t* buffer, std::uint16_t count) {
  FileCount out;
  if (!ValidSlot(slot)) {
    out.result = RecordFileResult(sys, host::kDosInvalidHandle);
    return out;
  }
  host::DosResult<std::uint16_t> r =
      Dos(sys).Write(sys.platform.file_slots[slot], std::span<const std::uint8_t>(buffer, count));
  if (!r.ok()) {
    out.result = RecordFileResult(sys, r.code);
    return out;
  }
  out.count = r.value;
  // With 100 bytes asked and 60 written, count is 60, flag 8 is set and result is 1. A write of 0
  // bytes is not short, so it succeeds when DOS reports no error.
  out.result =
      RecordFileResult(sys, r.value < count ? kShortWriteCode : std::uint16_t{host::kDosOk});
  return out;
}

FilePosition FileSeek(System& sys, int slot, std::uint8_t method, std::int32_t offset) {
  FilePosition out;
  if (!ValidSlot(slot)) {
    out.result = RecordFileResult(sys, host::kDosInvalidHandle);
    return out;
  }
  host::DosResult<std::uint32_t> r = Dos(sys).Seek(sys.platform.file_slots[slot], method, offset);
  out.result = RecordFileResult(sys, r.code);
  if (r.ok()) out.position = r.value;
  return out;
}

int FileDelete(System& sys, const std::uint8_t* name) {
  return RecordFileResult(sys, Dos(sys).Delete(NameOf(name)).code);
}

int FileRename(System& sys, const std::uint8_t* from, const std::uint8_t* to) {
  return RecordFileResult(sys, Dos(sys).Rename(NameOf(from), NameOf(to)).code);
}

int FileReplace(System& sys, const std::uint8_t* from, const std::uint8_t* to) {
  return RecordFileResult(sys, Dos(sys).Replace(NameOf(from), NameOf(to)).code);
}

bool SlotHoldsDiskFile(System& sys, int slot) {
  // SlotHandle gives 0 for a number out of range too, so the table is indexed below only with a
  // valid slot.
  if (SlotHandle(sys, slot) == 0) return false;
  host::DosResult<bool> r = Dos(sys).IsDevice(sys.platform.file_slots[slot]);
  return r.ok() && !r.value;
}

std::string_view FileFailureReason(System& sys) {
  return Dos(sys).LastFailure();
}

int MakeDirectory(System& sys, const std::uint8_t* name) {
  return RecordFileResult(sys, Dos(sys).MakeDirectory(NameOf(name)).code);
}

FileStampResult GetFileStamp(System& sys, int slot) {
  FileStampResult out;
  if (!ValidSlot(slot)) {
    out.result = RecordFileResult(sys, host::kDosInvalidHandle);
    return out;
  }
  host::DosResult<host::FileStamp> r = Dos(sys).GetFileStamp(sys.platform.file_slots[slot]);
  out.result = RecordFileResult(sys, r.code);
  if (r.ok()) out.stamp = r.value;
  return out;
}

int SetFileStamp(System& sys, int slot, host::FileStamp stamp) {
  if (!ValidSlot(slot)) return RecordFileResult(sys, host::kDosInvalidHandle);
  return RecordFileResult(sys, Dos(sys).SetFileStamp(sys.platform.file_slots[slot], stamp).code);
}

FreeSpaceResult FreeSpace(System& sys, std::uint8_t drive) {
  FreeSpaceResult out;
  host::DosResult<host::DiskSpace> r = Dos(sys).FreeSpace(drive);
  out.result = RecordFileResult(sys, r.code);
  // On failure space keeps its initial value, so callers look at result before using it.
  if (r.ok()) out.space = r.value;
  return out;
}

int FindFirst(System& sys, const std::uint8_t* pattern, std::uint8_t attributes,
              std::span<std::uint8_t, host::kFindRecordSize> record) {
  // Only the pointer is kept, so the caller's record must stay alive and in place until the last
  // FindNext. It is set before the search runs, even one that then fails, and a second FindFirst
  // takes the place of the first: one search can be continued at a time.
  sys.platform.find_record = record.data();
  return RecordFileResult(sys, Dos(sys).FindFirst(NameOf(pattern), attributes, record).code);
}

int FindNext(System& sys) {
  // Before the first FindFirst there is no record to continue from, so the call ends like a search
  // that has run out of entries.
  if (sys.platform.find_record == nullptr) return RecordFileResult(sys, host::kDosNoMoreFiles);
  std::span<std::uint8_t, host::kFindRecordSize> record(sys.platform.find_record,
                                                        host::kFindRecordSize);
  return RecordFileResult(sys, Dos(sys).FindNext(record).code);
}

// The maximum is tested before the byte is read, so a text that fills its maximum needs no zero. A
// failure leaves the bytes already written in the file: when the third write fails, two remain.
// Each byte that succeeds also clears the error flags, so failures booked before this call are
// gone after its first good write.
int WriteTextLine(System& sys, int slot, const std::uint8_t* text, int maximum, bool add_line_end) {
  for (int i = 0; i < maximum && text[i] != 0; ++i) {
    if (FileWrite(sys, slot, &text[i], 1).result != 0) return 1;
  }
  if (add_line_end) {
    static constexpr std::uint8_t kLineEnd[] = {'\r', '\n'};
    for (std::uint8_t byte : kLineEnd) {
      if (FileWrite(sys, slot, &byte, 1).result != 0) return 1;
    }
  }
  return 0;
}

}  // namespace kvt
