#include "core/hot_key.h"

#include "console/beep.h"
#include "console/keyboard.h"
#include "core/system.h"

namespace kvt {

void HotKey(System& sys) {
  const std::uint8_t choice = ReadKey(sys);
  if (choice == 0x1B) return;
  Beep(sys);
}

}  // namespace kvt
