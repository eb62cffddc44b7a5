// What opening a host line gives: the line, or one line of text that names
// the line and says why it could not be opened.
#pragma once

#include <memory>
#include <string>

#include "host/lines/line.h"

namespace kvt::host {

struct OpenResult {
  std::unique_ptr<Line> line;  // null on failure
  std::string error;           // "<spec>: <reason>" on failure, else empty

  static OpenResult Failure(const std::string& spec, const std::string& reason) {
    return OpenResult{nullptr, spec + ": " + reason};
  }
};

}  // namespace kvt::host
