/*
 * Packs commands back to back and records in the line table where each begins. Appending only adds
 * at the used end, so offsets already in the table stay valid. Both ways of changing the image
 * reset the look-up stamp.
 */
#include "script/program_image.h"

#include "script/command_table.h"
#include "script/script_state.h"

namespace kvt {

StoreResult AppendCommand(ProgramImage& image, std::uint8_t number, std::uint8_t sequence,
                          const std::uint8_t* operand, int length) {
  if (image.count >= kMaxStoredCommands) return StoreResult::kTableFull;
  const bool declaration = IsDeclaration(number);
  const bool bare = StoredWithoutOperand(number);
  // A declaration with the operand "AB" takes 5 bytes: number, sequence, two letters and the zero.
  const int size = 1 + (declaration ? 1 : 0) + (bare ? 0 : length + 1);
  // Tested before the first write, so a refused command leaves nothing half stored.
  if (image.used + size > kProgramBufferSize) return StoreResult::kBufferFull;
  std::uint16_t at = image.used;
  image.line_table[image.count++] = at;
  image.buffer[at++] = number;
  if (declaration) image.buffer[at++] = sequence;
  if (!bare) {
    for (int i = 0; i < length; ++i) image.buffer[at++] = operand[i];
    image.buffer[at++] = 0;
  }
  image.used = at;
  image.lookup_stamp = 0;
  return StoreResult::kStored;
}

void ClearImage(ProgramImage& image) {
  image.count = 0;
  image.used = 0;
  image.lookup_stamp = 0;
}

std::uint16_t OperandOffset(const ProgramImage& image, int index) {
  const std::uint16_t at = image.line_table[index];
  // Steps over the number, and over the sequence byte that a declaration has.
  return static_cast<std::uint16_t>(at + (IsDeclaration(image.buffer[at]) ? 2 : 1));
}

}  // namespace kvt
