/*
 * Polls ReadKey, idling the machine after each empty poll; WaitForKey drops keys from WaitKey
 * until the wanted one comes.
 */
#include "console/wait_key.h"

#include "console/keyboard.h"
#include "system/system.h"

namespace kvt {

std::uint8_t WaitKey(System& sys) {
  for (;;) {
    const std::uint8_t key = ReadKey(sys);
    if (key != 0) return key;
    sys.host.machine.Idle();
  }
}

void WaitForKey(System& sys, std::uint8_t key) {
  while (WaitKey(sys) != key) {
  }
}

}  // namespace kvt
