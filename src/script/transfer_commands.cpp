#include "script/transfer_commands.h"

#include <array>
#include <cstdint>
#include <optional>

#include "core/dialogs.h"
#include "core/system.h"
#include "platform/file_slots.h"
#include "script/handler_contract.h"
#include "script/operands.h"
#include "transfer/text_send.h"

namespace kvt {

namespace {

// The longest file name a transfer command takes.
constexpr int kLongestName = 57;
constexpr std::uint8_t kForReading = 0;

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
  if (!ParseName(sys)) return std::nullopt;
  int length = 0;
  while (sys.script.token[length] != 0) ++length;
  if (length > kLongestName) return std::nullopt;
  UploadOperand operand{sys.script.token_origin, static_cast<std::uint8_t>(length), 1};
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

}  // namespace

constinit const CommandHandler kUpldHandler = MakeHandler<UploadOperand, ParseUpload, RunUpload>();

}  // namespace kvt
