// A tty line opened by path for a test, with no lock files looked at, so a
// stray one on the machine cannot decide a test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "host/lines/tty_control.h"
#include "host/lines/tty_line.h"

namespace kvt::host::testing {

inline constexpr std::span<const std::string_view> kNoLockDirs{};

// The line, or null with the open's error reported as a test failure.
inline std::unique_ptr<Line> OpenOrFail(const std::string& path,
                                        std::unique_ptr<TtyControl> control = nullptr) {
  if (!control) control = std::make_unique<TtyControl>();
  OpenResult result = TtyLine::Open(path, std::move(control), kNoLockDirs);
  EXPECT_TRUE(result.line) << result.error;
  EXPECT_EQ(result.error, "");
  return std::move(result.line);
}

}  // namespace kvt::host::testing
