#include "script/line_commands.h"

#include "script/handler_contract.h"
#include "script/operands.h"
#include "serial/transmit.h"
#include "system/system.h"

namespace kvt {

namespace {

Outcome RunSendwm(System& sys, const RegisterOperand& o) {
  for (const std::uint8_t* text = WmRegister(sys, o.reg); *text != 0; ++text) SendByte(sys, *text);
  return StepDone();
}

// The low byte, or with ",H" the high byte, or with ",A" the high byte and
// then the low byte; any other letter is the low byte.
struct SendmOperand {
  int reg = 0;
  std::uint8_t letter = 0;
};

std::optional<SendmOperand> ParseSendm(System& sys) {
  const std::optional<int> m = ParseRegister(sys, DeclarationKind::kMem);
  if (!m) return std::nullopt;
  std::uint8_t letter = 0;
  if (CurrentByte(sys) == ',') letter = NextByte(sys);
  return SendmOperand{*m, letter};
}

Outcome RunSendm(System& sys, const SendmOperand& o) {
  const std::uint16_t value = MRegister(sys, o.reg);
  const auto high = static_cast<std::uint8_t>(value >> 8);
  const auto low = static_cast<std::uint8_t>(value & 0xFF);
  if (o.letter == 'H') {
    SendByte(sys, high);
  } else if (o.letter == 'A') {
    SendByte(sys, high);
    SendByte(sys, low);
  } else {
    SendByte(sys, low);
  }
  return StepDone();
}

}  // namespace

constinit const CommandHandler kSendHandler =
    MakeHandler<TextOperand, ParseTextOperand, RunText<SendByte>>();
constinit const CommandHandler kSendwmHandler =
    MakeHandler<RegisterOperand, ParseRegisterOperand<DeclarationKind::kWmem>, RunSendwm>();
constinit const CommandHandler kSendmHandler = MakeHandler<SendmOperand, ParseSendm, RunSendm>();

}  // namespace kvt
