#include "script/line_commands.h"

#include "core/system.h"
#include "script/handler_contract.h"
#include "script/operands.h"
#include "serial/transmit.h"

namespace kvt {

void HandleSend(System& sys) {
  TextCommand(sys, SendByte);
}

void HandleSendwm(System& sys) {
  const std::optional<int> wm = ParseRegister(sys, DeclarationKind::kWmem);
  if (!wm) {
    StepFail(sys);
    return;
  }
  if (!Checking(sys)) {
    for (const std::uint8_t* text = WmRegister(sys, *wm); *text != 0; ++text) SendByte(sys, *text);
  }
  StepDone(sys);
}

// The low byte, or with ",H" the high byte, or with ",A" the high byte and
// then the low byte; any other letter is the low byte.
void HandleSendm(System& sys) {
  const std::optional<int> m = ParseRegister(sys, DeclarationKind::kMem);
  if (!m) {
    StepFail(sys);
    return;
  }
  std::uint8_t letter = 0;
  if (CurrentByte(sys) == ',') letter = NextByte(sys);
  if (!Checking(sys)) {
    const std::uint16_t value = MRegister(sys, *m);
    const auto high = static_cast<std::uint8_t>(value >> 8);
    const auto low = static_cast<std::uint8_t>(value & 0xFF);
    if (letter == 'H') {
      SendByte(sys, high);
    } else if (letter == 'A') {
      SendByte(sys, high);
      SendByte(sys, low);
    } else {
      SendByte(sys, low);
    }
  }
  StepDone(sys);
}

}  // namespace kvt
