// How the last binary transfer ended, kept after its window has closed: told
// to the user in a notice that stands until the next key ("download RX.BIN
// complete, 10240 bytes"), and kept for whoever asks later, such as the exit
// status of a run without a user.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "transfer/status_window.h"

namespace kvt {

struct System;

enum class TransferResult : std::uint8_t {
  kNone,          // no transfer has ended yet
  kComplete,      // every byte arrived or left, the peer confirmed it
  kIncomplete,    // a file was kept that is shorter than its sender said
  kDiscontinued,  // the transfer stopped before its end
};

struct TransferOutcome {
  static constexpr std::size_t kTextSize = 256;

  TransferResult result = TransferResult::kNone;
  TransferDirection direction = TransferDirection::kDownload;
  std::uint64_t bytes = 0;
  // The notice as shown, UTF-8.
  std::array<char, kTextSize> text{};
  std::size_t text_size = 0;

  std::string_view Text() const { return {text.data(), text_size}; }
};

// Each of these records the outcome of the file named in the current file
// name record, replacing the one before, and shows it as a notice.
// "download NAME complete, N bytes" / "upload NAME complete, N bytes".
void ReportTransferComplete(System& sys, TransferDirection direction, std::uint64_t bytes);
// "download NAME: N of M bytes, incomplete".
void ReportTransferIncomplete(System& sys, std::uint64_t bytes, std::uint64_t announced);
// "download NAME discontinued: REASON" (the name left out when there is
// none yet, as before a YMODEM block 0).
void ReportTransferDiscontinued(System& sys, TransferDirection direction, std::string_view reason);

}  // namespace kvt
