#pragma once
// Child processes, the stand-in for CreateProcess / GetExitCodeProcess / TerminateProcess.
// A Process object owns one child: it alone reaps it. Move-only; one object is not used from
// two threads at once.
//
// "Still active" means not yet reaped: the child counts as running until a call here has
// collected its end with waitpid, and the exit code reads STILL_ACTIVE until then, as Windows
// callers expect. Destroying the object neither ends nor waits for the child (closing a Windows
// process handle does not either); a child that has already ended is reaped then.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The exit code of a process that has not ended.
constexpr std::uint32_t STILL_ACTIVE = 259;

namespace kv::platform {

class Process {
public:
    Process() = default;
    ~Process();
    Process(Process&& other) noexcept;
    Process& operator=(Process&& other) noexcept;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // Starts argv[0] with the arguments argv (argv[0] included) and this process's environment.
    // A program name without '/' is looked up in PATH; a relative path is taken from this
    // process's current folder. The child runs in workingFolder when one is given; this
    // process's own folder never changes. False (with ErrorText) when argv is empty, an object
    // already owns an unreaped child, or the program cannot be started.
    [[nodiscard]] bool Start(const std::vector<std::string>& argv,
                             const std::filesystem::path& workingFolder = {});

    pid_t Pid() const { return m_pid; }
    // True until the child has ended and been reaped; reaps it when it has ended.
    bool IsStillActive();
    // STILL_ACTIVE while running; then the exit status, 128 + the signal number for a child
    // ended by a signal, the code given to Terminate, or 0xFFFFFFFF when its end could not be
    // collected (another part of the program reaped it).
    std::uint32_t ExitCode();
    // True when the child has ended (and is reaped) within the timeout; polls on the platform
    // clock, so a test clock controls the timeout. kInfinite blocks until it ends.
    [[nodiscard]] bool Wait(std::uint32_t timeoutMs);
    // Kills the child (SIGKILL); it still counts as active until reaped, then reports exitCode.
    // False when there is no running child to end.
    bool Terminate(std::uint32_t exitCode);

    const std::string& ErrorText() const { return m_error; }

private:
    bool Reap(bool block);

    pid_t m_pid = -1;
    bool m_reaped = true;
    bool m_terminated = false;
    std::uint32_t m_terminateCode = 0;
    std::uint32_t m_exitCode = 0;
    std::string m_error;
};

// Starts argv like Process::Start and lets the child run on without waiting for it (an opener, a
// word processor with a report). The child is kept in a list so a later call reaps it once it
// has ended instead of leaving a zombie. False, with the reason in *error when given, when it
// cannot be started. Safe from any thread.
[[nodiscard]] bool StartDetached(const std::vector<std::string>& argv, std::string* error = nullptr);

// Splits a command line into arguments by the Windows rules, as a Windows program's start-up
// code does: blanks and tabs separate arguments outside quotes; a '"' starts or ends a quoted
// part and is dropped; inside a quoted part '""' stands for one '"'; 2n backslashes before a
// '"' give n backslashes and the quote acts as above, 2n+1 give n backslashes and a literal
// '"'; other backslashes are literal. The first argument follows the same rules.
std::vector<std::string> CommandLineToArgv(std::string_view commandLine);

}  // namespace kv::platform
