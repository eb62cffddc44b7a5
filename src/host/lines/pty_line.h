// The pty line: a pseudo-terminal whose slave another program opens by its
// path (told when the line is opened, and its Detail). Programs come and
// go on the slave side; while none holds it the line is not closed but
// PeerAbsent, what is sent waits in the pty, and the next program to open
// the slave finds it. With a link path (pty:PATH) that path is a symbolic
// link to the slave for as long as the system runs, so another program can
// open a fixed name. No wire.
#pragma once

#include <sys/types.h>

#include <string>

#include "host/lines/fd_line.h"
#include "host/lines/open_result.h"

namespace kvt::host {

class PtyLine final : public FdLine {
 public:
  // link_path: empty for "pty"; for "pty:PATH", PATH. An existing PATH is
  // replaced only when it is a symbolic link into the pty directory (the
  // kind of link this makes); anything else is refused.
  static OpenResult Open(const std::string& link_path = {});
  ~PtyLine() override;

  // Speed and format go to the pty's attributes, where the program on the
  // slave side can read them.
  void SetFormat(const LineFormat& format) override;
  // The slave's path.
  std::string Detail() const override { return slave_path_; }

  const std::string& slave_path() const { return slave_path_; }

 private:
  PtyLine(UniqueFd master, std::string spec, std::string slave_path, std::string link_path,
          pid_t link_keeper, UniqueFd keeper_pipe);

  std::string slave_path_;
  std::string link_path_;
  // A process that removes the link once the system has gone, however it
  // ends; it waits for the end of keeper_pipe_.
  pid_t link_keeper_;
  UniqueFd keeper_pipe_;
};

}  // namespace kvt::host
