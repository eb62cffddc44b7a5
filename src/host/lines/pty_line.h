// The pty line: a pseudo-terminal whose slave another program opens by its
// path (printed when the line is opened). The system keeps a descriptor of
// the slave itself, so the pair lives while programs come and go on the
// slave side; until one comes, what is sent waits in the pty. No wire.
#pragma once

#include <string>

#include "host/lines/fd_line.h"
#include "host/lines/open_result.h"

namespace kvt::host {

class PtyLine final : public FdLine {
 public:
  static OpenResult Open();

  // Speed and format go to the pty's attributes, where the program on the
  // slave side can read them.
  void SetFormat(const LineFormat& format) override;

  const std::string& slave_path() const { return slave_path_; }

 private:
  PtyLine(UniqueFd master, UniqueFd slave, std::string slave_path);

  UniqueFd slave_;
  std::string slave_path_;
};

}  // namespace kvt::host
