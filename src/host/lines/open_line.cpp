/*
 * Tests the spec against fixed words and prefixes in turn and passes what follows a prefix to that
 * line type's own Open. A failed open is returned as it came, with no other type tried. Only the
 * pty branch calls Tell, and only once the line exists.
 */
#include "host/lines/open_line.h"

#include <cstdio>
#include <string_view>

#include "host/lines/exec_line.h"
#include "host/lines/loopback_line.h"
#include "host/lines/pty_line.h"
#include "host/lines/tcp_line.h"
#include "host/lines/tty_line.h"

namespace kvt::host {

namespace {

constexpr std::string_view kExecPrefix = "exec:";
constexpr std::string_view kPipePrefix = "pipe:";
constexpr std::string_view kTcpPrefix = "tcp:";
constexpr std::string_view kPtyPrefix = "pty:";

void Tell(const LineOptions& options, const std::string& text) {
  if (options.notice) {
    options.notice(text);
  } else {
    std::fprintf(stderr, "%s\n", text.c_str());
  }
}

}  // namespace

OpenResult OpenLine(const std::string& spec, const LineOptions& options) {
  if (spec.empty()) return OpenResult{nullptr, "empty line spec"};
  if (spec == "pty" || spec.starts_with(kPtyPrefix)) {
    const std::string link = spec == "pty" ? std::string() : spec.substr(kPtyPrefix.size());
    // A bare "pty:" must stop here: PtyLine::Open reads an empty link as plain "pty" and would
    // open without one.
    if (spec != "pty" && link.empty()) return OpenResult::Failure(spec, "no link path given");
    OpenResult result = PtyLine::Open(link);
    if (result.line) {
      // The cast holds because PtyLine::Open puts nothing but a PtyLine in its result.
      const auto& pty = static_cast<const PtyLine&>(*result.line);
      Tell(options, link.empty() ? "pty: " + pty.slave_path()
                                 : "pty: " + pty.slave_path() + " (linked from " + link + ")");
    }
    return result;
  }
  if (spec == "loopback") return OpenResult{std::make_unique<LoopbackLine>(), {}};
  if (spec.starts_with(kExecPrefix)) {
    return ExecLine::Open(spec.substr(kExecPrefix.size()), spec, PtySetup::kConsole,
                          options.locale);
  }
  if (spec.starts_with(kPipePrefix)) {
    return ExecLine::Open(spec.substr(kPipePrefix.size()), spec, PtySetup::kRaw, options.locale);
  }
  if (spec.starts_with(kTcpPrefix)) return TcpLine::Open(spec.substr(kTcpPrefix.size()), spec);
  // Whatever matched nothing above counts as a device path, even a mistyped keyword such as
  // "loopbak".
  return TtyLine::Open(spec);
}

}  // namespace kvt::host
