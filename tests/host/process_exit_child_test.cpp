// The child program in the record the ways out read: ending its group,
// once, and only from the process that runs it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "host/process_exit.h"

namespace kvt::host {
namespace {

// A child in a group of its own that waits to be ended.
pid_t StartGroup() {
  const pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    execl("/bin/sh", "sh", "-c", "sleep 100 & sleep 100", static_cast<char*>(nullptr));
    _exit(127);
  }
  if (pid > 0) setpgid(pid, pid);
  return pid;
}

TEST(ProcessExitChild, EndChildNowEndsTheRememberedGroupOnce) {
  EXPECT_FALSE(EndChildNow());  // none remembered
  const pid_t group = StartGroup();
  ASSERT_GT(group, 0);
  HoldChildUntilExit(group, -1);

  // A forked copy of the runner (a command about to start) inherits the
  // record but does not own the child.
  const pid_t copy = fork();
  ASSERT_GE(copy, 0);
  if (copy == 0) _exit(EndChildNow() ? 1 : 0);
  int status = 0;
  ASSERT_EQ(waitpid(copy, &status, 0), copy);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(kill(-group, 0), 0);  // still there

  EXPECT_TRUE(EndChildNow());
  // The leader is left for its runner to reap, ended by the hang-up.
  ASSERT_EQ(waitpid(group, &status, 0), group);
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGHUP);
  EXPECT_FALSE(EndChildNow());
}

TEST(ProcessExitChild, AForgottenChildIsLeftAlone) {
  const pid_t group = StartGroup();
  ASSERT_GT(group, 0);
  HoldChildUntilExit(group, -1);
  ForgetChild();
  EXPECT_FALSE(EndChildNow());
  EXPECT_EQ(kill(-group, 0), 0);
  kill(-group, SIGKILL);
  int status = 0;
  EXPECT_EQ(waitpid(group, &status, 0), group);
}

}  // namespace
}  // namespace kvt::host
