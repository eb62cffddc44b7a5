#include "script/transfer_commands.h"

#include <array>
#include <cstdint>
#include <optional>

#include "platform/file_slots.h"
#include "script/handler_contract.h"
#include "script/operands.h"
#include "session/shutdown.h"
#include "system/system.h"
#include "transfer/binary_download.h"
#include "transfer/binary_upload.h"
#include "transfer/text_send.h"
#include "transfer/transfer_state.h"
#include "widgets/dialogs.h"

namespace kvt {

namespace {

// UPLD's name is written only, up to a comma or the end; BINDN's and
// BINUP's may be a WM register's text as well.
constexpr NameForm kUploadName{.register_allowed = false};
constexpr NameForm kBinaryName{};

// UPLD's operand: the name and the pace.
struct UploadOperand {
  NameOperand name;
  std::uint8_t high_speed = 1;
};

// "name" or "name,W": ",W" asks for the normal pacing, anything else
// after the comma (or nothing) for the short one.
std::optional<UploadOperand> ParseUpload(System& sys) {
  const std::optional<NameOperand> name = ParseNameOperand(sys, kUploadName);
  if (!name) return std::nullopt;
  UploadOperand operand{*name, 1};
  if (CurrentByte(sys) == ',' && NextByte(sys) == 'W') operand.high_speed = 0;
  return operand;
}

Outcome RunUpload(System& sys, const UploadOperand& operand) {
  std::array<std::uint8_t, kLongestFileName + 1> name{};
  if (!TakeName(sys, operand.name, name)) return StepFail();
  sys.terminal.high_speed_send = operand.high_speed;
  if (FileOpen(sys, kSlotLoader, name.data(), kOpenRead) != 0) return StepFail();
  SaveScreen(sys);
  if (SendTextFile(sys) != 0) return StepFail();
  ReportTransmission(sys);
  return StepDone();
}

// BINDN's and BINUP's operand: the name and the protocol.
struct BinaryOperand {
  NameOperand name;
  std::uint8_t protocol = kProtocolChecksum;
};

// "name", "$WM", either followed by "," and a protocol digit; a digit other
// than 1 to 5, or none, chooses the first protocol.
std::optional<BinaryOperand> ParseBinary(System& sys) {
  const std::optional<NameOperand> name = ParseNameOperand(sys, kBinaryName);
  if (!name) return std::nullopt;
  BinaryOperand operand{*name};
  if (CurrentByte(sys) == ',') {
    const std::uint8_t digit = NextByte(sys);
    if (digit >= '1' && digit <= '5') operand.protocol = static_cast<std::uint8_t>(digit - '0');
  }
  return operand;
}

// The transfer runs over the saved screen without its menu or prompt, and
// counts repeated blocks on its window; how it ended is for the program
// to find out from the files.
template <void (*Transfer)(System& sys)>
Outcome RunBinary(System& sys, const BinaryOperand& operand) {
  // The transfers take the name from the file-name record; a register's
  // text that is empty or too long for a name fails.
  if (!TakeName(sys, operand.name, sys.platform.current_file_name)) return StepFail();
  TransferState& t = sys.transfer;
  ChooseProtocol(t, operand.protocol);
  t.show_duplicates = 1;
  SaveScreen(sys);
  Transfer(sys);
  return StepDone();
}

// CLOSE: the end of the session, without the question the menu asks.
Outcome RunClose(System& sys, const NoOperand&) {
  Shutdown(sys);
  return StepDone();
}

}  // namespace

constinit const CommandHandler kUpldHandler = MakeHandler<UploadOperand, ParseUpload, RunUpload>();
constinit const CommandHandler kBindnHandler =
    MakeHandler<BinaryOperand, ParseBinary, RunBinary<RunBinaryDownload>>();
constinit const CommandHandler kBinupHandler =
    MakeHandler<BinaryOperand, ParseBinary, RunBinary<RunBinaryUpload>>();
constinit const CommandHandler kCloseHandler = MakeHandler<NoOperand, ParseNoOperand, RunClose>();

}  // namespace kvt
