#include "script/line_option_commands.h"

#include <span>

#include "script/handler_contract.h"
#include "script/operands.h"
#include "script/spelled_operand.h"
#include "serial/line_settings.h"
#include "serial/transmit.h"
#include "system/system.h"

namespace kvt {

namespace {

// A written settings text, or "$" and the WM register that holds one. The
// written text is looked at once, as the command is read; the register's
// text only when the command runs.
struct SettingsOperand {
  int reg = 0;              // 0: the text is written in the operand
  bool well_formed = true;  // of the written text
};

// Whether the settings text would be taken. The line settings stay exactly
// as they were, their saved copies included.
bool SettingsTextTaken(System& sys, std::span<const std::uint8_t> text) {
  const LineSettings before = sys.serial.line_settings;
  const bool taken = ParseSettingsString(sys, text, SettingsPurpose::kCheck);
  sys.serial.line_settings = before;
  return taken;
}

// The written text runs to the operand's zero.
std::span<const std::uint8_t> WrittenText(const System& sys) {
  const auto& buffer = sys.script.image.buffer;
  const std::uint8_t* text = OperandText(sys);
  return {text, buffer.data() + buffer.size()};
}

std::optional<SettingsOperand> ParseRsset(System& sys) {
  if (PeekByte(sys) == '$') {
    NextByte(sys);
    const std::optional<int> reg = ParseRegister(sys, DeclarationKind::kWmem);
    if (!reg || CurrentByte(sys) != 0) return std::nullopt;
    return SettingsOperand{.reg = *reg};
  }
  return SettingsOperand{.well_formed = SettingsTextTaken(sys, WrittenText(sys))};
}

// A text that is not a settings string changes nothing and is no failure:
// the program goes on with its next line either way.
Outcome RunRsset(System& sys, const SettingsOperand& o) {
  if (o.reg != 0) {
    const std::uint8_t* text = WmRegister(sys, o.reg);
    ParseSettingsString(sys, {text, static_cast<std::size_t>(WmTextLength(text))},
                        SettingsPurpose::kApply);
  } else if (o.well_formed) {
    ParseSettingsString(sys, WrittenText(sys), SettingsPurpose::kApply);
  }
  return StepDone();
}

// A key pressed before the break is not taken for an answer to it.
Outcome RunSendbrk(System& sys, const NoOperand&) {
  SendBreak(sys);
  sys.terminal.last_key_new = 0;
  return StepDone();
}

Outcome RunDiscnt(System& sys, const NoOperand&) {
  CutLine(sys);
  return StepDone();
}

template <std::uint8_t TerminalOptions::*Field, std::uint8_t Value>
Outcome RunSetOption(System& sys, const NoOperand&) {
  sys.terminal.*Field = Value;
  return StepDone();
}

template <std::uint8_t TerminalOptions::*Field, std::uint8_t Value>
constexpr CommandHandler OptionHandler() {
  return MakeHandler<NoOperand, ParseNoOperand, RunSetOption<Field, Value>>();
}

// "1": one BS, "2": two; only the first byte counts.
struct KanjiBsOperand {
  std::uint8_t kanji_bs_double = 0;
};

std::optional<KanjiBsOperand> ParseKnjbs(System& sys) {
  switch (NextByte(sys)) {
    case '1':
      return KanjiBsOperand{0};
    case '2':
      return KanjiBsOperand{1};
    default:
      return std::nullopt;
  }
}

Outcome RunKnjbs(System& sys, const KanjiBsOperand& o) {
  sys.terminal.kanji_bs_double = o.kanji_bs_double;
  return StepDone();
}

}  // namespace

constinit const CommandHandler kRssetHandler = MakeHandler<SettingsOperand, ParseRsset, RunRsset>();
constinit const CommandHandler kSendbrkHandler =
    MakeHandler<NoOperand, ParseNoOperand, RunSendbrk>();
constinit const CommandHandler kDiscntHandler = MakeHandler<NoOperand, ParseNoOperand, RunDiscnt>();

constinit const CommandHandler kKeyrsoffHandler =
    OptionHandler<&TerminalOptions::key_send_off, 1>();
constinit const CommandHandler kKeyrsonHandler = OptionHandler<&TerminalOptions::key_send_off, 0>();
constinit const CommandHandler kSaddlfonHandler =
    OptionHandler<&TerminalOptions::lf_after_sent_cr, 1>();
constinit const CommandHandler kSaddlfoffHandler =
    OptionHandler<&TerminalOptions::lf_after_sent_cr, 0>();
constinit const CommandHandler kAddlfonHandler =
    OptionHandler<&TerminalOptions::lf_after_received_cr, 1>();
constinit const CommandHandler kAddlfoffHandler =
    OptionHandler<&TerminalOptions::lf_after_received_cr, 0>();
constinit const CommandHandler kLecbkonHandler = OptionHandler<&TerminalOptions::local_echo, 1>();
constinit const CommandHandler kLecbkoffHandler = OptionHandler<&TerminalOptions::local_echo, 0>();
constinit const CommandHandler kInrsoffHandler =
    OptionHandler<&TerminalOptions::received_display_off, 1>();
constinit const CommandHandler kInrsonHandler =
    OptionHandler<&TerminalOptions::received_display_off, 0>();
constinit const CommandHandler kKnjbsHandler = MakeHandler<KanjiBsOperand, ParseKnjbs, RunKnjbs>();

}  // namespace kvt
