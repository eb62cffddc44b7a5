#include "host/uart/uart_core.h"

namespace kvt::host {

void UartCore::FlushToLine() {
  unflushed_ = 0;
  // Nobody takes them: a closed line, or one given up to a child program.
  if (line_.Closed() || line_.Released()) {
    output_.Clear();
  } else {
    while (!output_.empty()) {
      std::span<const std::uint8_t> run = output_.Readable();
      std::size_t n = line_.Write(run);
      output_.Consume(n);
      if (n < run.size()) break;
    }
  }
  if (!wire_ && thr_full_ && !output_.full()) {
    thr_full_ = false;
    ThrBecameEmpty();
  }
}

}  // namespace kvt::host
