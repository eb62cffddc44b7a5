// The process's working directory moved for as long as an object lives:
// DOS on POSIX takes it as its current directory, so names a test types
// are found there.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace kvt::testing {

class WorkingDirectory {
 public:
  explicit WorkingDirectory(const std::string& path) {
    char buffer[4096];
    if (getcwd(buffer, sizeof buffer) != nullptr) old_ = buffer;
    EXPECT_EQ(chdir(path.c_str()), 0);
  }
  ~WorkingDirectory() {
    if (!old_.empty()) {
      EXPECT_EQ(chdir(old_.c_str()), 0);
    }
  }
  WorkingDirectory(const WorkingDirectory&) = delete;
  WorkingDirectory& operator=(const WorkingDirectory&) = delete;

 private:
  std::string old_;
};

}  // namespace kvt::testing
