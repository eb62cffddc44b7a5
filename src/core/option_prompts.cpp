#include "core/option_prompts.h"

#include "session/shutdown.h"
#include "system/system.h"
#include "widgets/dialogs.h"

namespace kvt {

namespace {

// Sets the option to yes_value on "1" and to the other value on "2";
// ESC leaves it. Returns the answer.
std::uint8_t Apply(std::uint8_t answer, std::uint8_t& option, std::uint8_t yes_value) {
  if (answer == '1') option = yes_value;
  if (answer == '2') option = yes_value == 1 ? 0 : 1;
  return answer;
}

void AskOption(System& sys, const char* question, std::uint8_t& option, std::uint8_t yes_value) {
  Apply(AskYesNo(sys, question), option, yes_value);
  RestoreScreen(sys);
}

}  // namespace

void AskLocalEcho(System& sys) {
  AskOption(sys, " Does the local echo back?", sys.terminal.local_echo, 1);
}

void AskKeySend(System& sys) {
  AskOption(sys, " Is the key input transmitted?", sys.terminal.key_send_off, 0);
}

void AskKanjiBs(System& sys) {
  AskOption(sys, " Kanji deleted is two BS?", sys.terminal.kanji_bs_double, 1);
}

void AskCrLf(System& sys) {
  TerminalOptions& t = sys.terminal;
  const std::uint8_t first =
      Apply(AskYesNo(sys, " LF added to reception CR?"), t.lf_after_received_cr, 1);
  if (first != kEsc) {
    // Asked over the first question, which keeps the one screen save.
    Apply(AskTwoWay(sys, " LF added to sends CR?", kYesNoItems), t.lf_after_sent_cr, 1);
  }
  RestoreScreen(sys);
}

void AskQuit(System& sys) {
  if (AskYesNo(sys, " KVT900ZX end?") == '1') {
    Shutdown(sys);
    return;
  }
  RestoreScreen(sys);
}

}  // namespace kvt
