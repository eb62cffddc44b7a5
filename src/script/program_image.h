// Building and reading the stored form of a program: one command after the
// other in the packed buffer, indexed by the line table.
#pragma once

#include <cstdint>

namespace kvt {

struct ProgramImage;

enum class StoreResult : std::uint8_t { kStored, kTableFull, kBufferFull };

// Appends one command: its number, the register number for a declaration
// (sequence, ignored for other commands), and unless the command is stored
// without one the operand of length bytes with its zero. On failure the
// image is as before. Every change of the image makes the remembered
// declaration look-ups void.
StoreResult AppendCommand(ProgramImage& image, std::uint8_t number, std::uint8_t sequence,
                          const std::uint8_t* operand, int length);
// Empties the line table and the buffer.
void ClearImage(ProgramImage& image);
// The buffer offset of the first operand byte of the command at index;
// the offset of its zero when the command has no operand.
std::uint16_t OperandOffset(const ProgramImage& image, int index);

}  // namespace kvt
