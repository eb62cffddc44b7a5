// The kvt binary run as a user runs it from a shell: in a directory, with
// arguments, its stderr kept, and the exit status it ended with.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_directory.h"
#include "support/tmux_pane.h"

namespace kvt::test {

struct Outcome {
  int status = -1;  // exit status, or -1 when it did not exit
  std::string stderr_text;
};

// Runs kvt in the directory with the arguments (shell words, quoted by the
// caller); standard input is empty unless the arguments redirect it.
inline Outcome RunKvt(const TempDirectory& dir, const std::string& arguments) {
  const std::string command = "cd " + Quote(dir.path()) + " && " + Quote(KVT_BINARY) + " " +
                              arguments + " </dev/null 2>" + Quote(dir / "stderr.txt");
  const int raw = std::system(command.c_str());
  Outcome out;
  if (WIFEXITED(raw)) out.status = WEXITSTATUS(raw);
  out.stderr_text = dir.Read("stderr.txt");
  return out;
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace kvt::test
