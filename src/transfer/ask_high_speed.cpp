#include "transfer/ask_high_speed.h"

#include "system/system.h"
#include "widgets/dialogs.h"

namespace kvt {

std::uint8_t AskHighSpeed(System& sys) {
  const std::uint8_t answer = AskYesNo(sys, " highspeed send selected?");
  if (answer == '1') sys.terminal.high_speed_send = 1;
  // Any other answer matches neither test, so the earlier setting stays.
  if (answer == '2') sys.terminal.high_speed_send = 0;
  RestoreScreen(sys);
  return answer;
}

}  // namespace kvt
