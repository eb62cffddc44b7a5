#include "transfer/send_file.h"

#include "console/beep.h"
#include "console/keyboard.h"
#include "platform/control_codes.h"
#include "platform/file_slots.h"
#include "platform/slot_reader.h"
#include "system/system.h"

namespace kvt {

namespace {

enum class KeyOutcome { kGoOn, kStop };

// A key pressed while the file is read. The pause takes the next key as it
// comes: ESC then ends, any other key resumes.
KeyOutcome LookAtKeyboard(System& sys) {
  std::uint8_t key = ReadKey(sys);
  if (key == 0) return KeyOutcome::kGoOn;
  Beep(sys);
  if (key == 'S' || key == 's') {
    while ((key = ReadKey(sys)) == 0) sys.host.machine.Idle();
    if (key != kEsc) return KeyOutcome::kGoOn;
  }
  if (key != kEsc) return KeyOutcome::kGoOn;
  sys.send_file.abort_marker = kEsc;
  return KeyOutcome::kStop;
}

}  // namespace

int SendFile(System& sys, ByteSink& reader) {
  // A byte at a time: the uploader waits between bytes, and each byte sent
  // is the file's byte of that moment.
  SlotReader file(kSlotLoader, ReadSize::kOneByte);
  for (;;) {
    if (LookAtKeyboard(sys) == KeyOutcome::kStop) break;
    const SlotByte next = file.Next(sys);
    if (next.status == ReadStatus::kFailed) return 1;
    if (next.status == ReadStatus::kEnd || next.byte == kSub) break;
    if (reader.Take(next.byte)) break;
  }
  FileClose(sys, kSlotLoader);
  return 0;
}

}  // namespace kvt
