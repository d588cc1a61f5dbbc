// Runs a writer in a forked child of the test binary and SIGKILLs it after a random delay.
// The child announces each operation number on a pipe before starting it, so the parent
// knows the last operation that may have been in flight when the kill landed.
#pragma once

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace kill_test {

// Writes `op` to the progress pipe; a child calls it right before operation `op`.
using Announce = std::function<void(std::uint32_t op)>;

// Forks, runs `writer(announce)` in the child (which must loop until killed), waits until the
// child has announced `waitOps` operations (so every round makes progress, however slow the
// machine), then kills it after a further `delayUs` and returns the last announced
// operation. Fails the test if the child ended by itself.
inline std::optional<std::uint32_t> RunAndKill(const std::function<void(const Announce&)>& writer, int waitOps,
                                               int delayUs) {
    int fds[2];
    if (pipe(fds) != 0) {
        ADD_FAILURE() << "pipe failed";
        return std::nullopt;
    }
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const int out = fds[1];
        writer([out](std::uint32_t op) {
            if (write(out, &op, sizeof op) != sizeof op) _exit(3);
        });
        _exit(0);
    }
    close(fds[1]);
    std::optional<std::uint32_t> last;
    std::uint32_t k;
    for (int seen = 0; seen < waitOps && read(fds[0], &k, sizeof k) == sizeof k; ++seen) last = k;
    usleep(static_cast<useconds_t>(delayUs));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself (status " << status << ")";
    while (read(fds[0], &k, sizeof k) == sizeof k) last = k;
    close(fds[0]);
    return last;
}

} // namespace kill_test
