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

// The longest file name a transfer command takes.
constexpr int kLongestName = 57;
constexpr std::uint8_t kForReading = 0;

// A name written in the program, up to a comma or the end, into the token
// buffer: its length, or nothing when it is empty or too long.
std::optional<std::uint8_t> ParseLiteralName(System& sys) {
  if (!ParseName(sys)) return std::nullopt;
  int length = 0;
  while (sys.script.token[length] != 0) ++length;
  if (length > kLongestName) return std::nullopt;
  return static_cast<std::uint8_t>(length);
}

// UPLD's operand: the name, where it stands in the program, and the pace.
struct UploadOperand {
  std::uint16_t name_origin = 0;
  std::uint8_t name_length = 0;
  std::uint8_t high_speed = 1;
};

// "name" or "name,W": a literal name up to a comma or the end; ",W" asks
// for the normal pacing, anything else after the comma (or nothing) for
// the short one.
std::optional<UploadOperand> ParseUpload(System& sys) {
  const std::optional<std::uint8_t> length = ParseLiteralName(sys);
  if (!length) return std::nullopt;
  UploadOperand operand{sys.script.token_origin, *length, 1};
  if (CurrentByte(sys) == ',' && NextByte(sys) == 'W') operand.high_speed = 0;
  return operand;
}

Outcome RunUpload(System& sys, const UploadOperand& operand) {
  std::array<std::uint8_t, kLongestName + 1> name{};
  const std::uint8_t* text = &sys.script.image.buffer[operand.name_origin];
  for (int i = 0; i < operand.name_length; ++i) name[i] = text[i];
  sys.terminal.high_speed_send = operand.high_speed;
  if (FileOpen(sys, kSlotLoader, name.data(), kForReading) != 0) return StepFail();
  SaveScreen(sys);
  if (SendTextFile(sys) != 0) return StepFail();
  ReportTransmission(sys);
  return StepDone();
}

// BINDN's and BINUP's operand: the name as written (or the WM register
// that holds it, read when the command runs) and the protocol.
struct BinaryOperand {
  int reg = 0;  // 0: the name is written in the program
  std::uint16_t name_origin = 0;
  std::uint8_t name_length = 0;
  std::uint8_t protocol = kProtocolChecksum;
};

// "name", "$WM", either followed by "," and a protocol digit; a digit other
// than 1 to 5, or none, chooses the first protocol.
std::optional<BinaryOperand> ParseBinary(System& sys) {
  BinaryOperand operand;
  if (PeekByte(sys) == '$') {
    NextByte(sys);
    const std::optional<int> reg = ParseRegister(sys, DeclarationKind::kWmem);
    if (!reg) return std::nullopt;
    operand.reg = *reg;
  } else {
    const std::optional<std::uint8_t> length = ParseLiteralName(sys);
    if (!length) return std::nullopt;
    operand.name_origin = sys.script.token_origin;
    operand.name_length = *length;
  }
  if (CurrentByte(sys) == ',') {
    const std::uint8_t digit = NextByte(sys);
    if (digit >= '1' && digit <= '5') operand.protocol = static_cast<std::uint8_t>(digit - '0');
  }
  return operand;
}

// Puts the operand's name into the file-name record the transfers take it
// from. False when a register's text is empty or too long for a name.
bool TakeBinaryName(System& sys, const BinaryOperand& operand) {
  const std::uint8_t* text = operand.reg != 0 ? WmRegister(sys, operand.reg)
                                              : &sys.script.image.buffer[operand.name_origin];
  const int length = operand.reg != 0 ? WmTextLength(text) : operand.name_length;
  if (length == 0 || length > kLongestName) return false;
  CurrentFileName& record = sys.platform.current_file_name;
  for (int i = 0; i < length; ++i) record.name[i] = text[i];
  record.name[length] = 0;
  record.length = static_cast<std::uint8_t>(length);
  return true;
}

// The transfer runs over the saved screen without its menu or prompt, and
// counts repeated blocks on its window; how it ended is for the program
// to find out from the files.
template <void (*Transfer)(System& sys)>
Outcome RunBinary(System& sys, const BinaryOperand& operand) {
  if (!TakeBinaryName(sys, operand)) return StepFail();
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
