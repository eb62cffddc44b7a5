#include "transfer/protocol_menu.h"

#include <cstddef>
#include <cstdint>

#include "system/system.h"
#include "transfer/transfer_state.h"
#include "widgets/choice_list.h"
#include "widgets/dialog_window.h"

namespace kvt {

namespace {

constexpr std::uint8_t kMenuFrameColour = 52;  // black on cyan

constexpr std::uint8_t kItemStride = 27;
// Each row is 26 characters and a zero; the last takes its zero from the end of the literal,
// giving 5 * 27 = 135 bytes.
constexpr char kItems[] =
    "XMODEM    128 byte-SUM = 1\0"
    "XMODEM    128 byte-CRC = 2\0"
    "XMODEM   1024 byte-CRC = 3\0"
    "YMODEM   1024 byte-CRC = 4\0"
    "YMODEM-G 1024 byte-CRC = 5";
constexpr std::uint8_t kItemCount = kProtocolYmodemG;
static_assert(sizeof(kItems) == std::size_t{kItemStride} * kItemCount);

}  // namespace

std::uint8_t ProtocolMenu(System& sys, const char* title) {
  std::uint8_t highlight = 1;
  for (;;) {
    SetWindow(sys, kTransferTypeShape, kMenuFrameColour, title);
    SetChoiceItems(
        sys, {.items = kItems, .stride = kItemStride, .count = kItemCount, .current = highlight});
    ResetChoice(sys);
    if (ChoiceList(sys) == kEsc) return 0;
    highlight = sys.dialog.results.highlighted;
    const std::uint8_t answer = ChoiceAnswer(sys);
    // The digit itself becomes the result, '3' giving 3, so the rows must stay in the order of the
    // protocol numbers.
    if (answer >= '1' && answer <= '0' + kItemCount) return static_cast<std::uint8_t>(answer - '0');
    // Any other key: the list again, the bar where it was.
  }
}

}  // namespace kvt
