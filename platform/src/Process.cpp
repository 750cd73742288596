/*
 * Starts child programs with posix_spawn, tracks each until waitpid has collected it, and splits a
 * command line into arguments. A Process owns at most one uncollected child; status checks, waits,
 * moves and destruction all go through Reap, which fixes the exit code once. Terminate only sends
 * the signal, so the result appears at a later Reap. Detached children stay in a shared list that
 * each successful detached start sweeps.
 */
#include "kv/platform/Process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <utility>

#include "kv/platform/Clock.h"

// Passed to both spawn calls, so the child inherits this process's environment.
extern char** environ;

namespace kv::platform {

namespace {

// How often Wait looks at a child that has not ended yet.
constexpr auto kWaitPollStep = std::chrono::milliseconds{5};
// Exit code of a child ended by a signal: 128 + the signal number, as the shells report it.
constexpr std::uint32_t kSignalExitBase = 128;
// Reported when waitpid itself fails and no status can be had.
constexpr std::uint32_t kExitCodeUnknown = 0xFFFFFFFFu;

// The attributes and file actions of one posix_spawn call, released on every path.
class SpawnSettings {
public:
    SpawnSettings() {
        ::posix_spawn_file_actions_init(&m_actions);
        ::posix_spawnattr_init(&m_attributes);
        // The child starts with no blocked signals and every handler at its default, whatever
        // this process (or the thread that starts it) has set for itself.
        sigset_t signals;
        ::sigemptyset(&signals);
        ::posix_spawnattr_setsigmask(&m_attributes, &signals);
        ::sigfillset(&signals);
        ::posix_spawnattr_setsigdefault(&m_attributes, &signals);
        ::posix_spawnattr_setflags(&m_attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnSettings() {
        ::posix_spawnattr_destroy(&m_attributes);
        ::posix_spawn_file_actions_destroy(&m_actions);
    }
    // A copy would destroy the same spawn objects twice.
    SpawnSettings(const SpawnSettings&) = delete;
    SpawnSettings& operator=(const SpawnSettings&) = delete;

    // The chdir runs in the child only, between its start and the exec.
    int ChangeFolder(const std::filesystem::path& folder) {
        return ::posix_spawn_file_actions_addchdir_np(&m_actions, folder.c_str());
    }
    // Returns the error number directly, 0 for success. A name without a slash is looked up in
    // PATH.
    int Spawn(pid_t& pid, const std::string& program, char* const argv[]) const {
        const bool searchPath = program.find('/') == std::string::npos;
        return searchPath
                   ? ::posix_spawnp(&pid, program.c_str(), &m_actions, &m_attributes, argv, environ)
                   : ::posix_spawn(&pid, program.c_str(), &m_actions, &m_attributes, argv, environ);
    }

private:
    posix_spawn_file_actions_t m_actions;
    posix_spawnattr_t m_attributes;
};

// A relative program path is resolved here, before the child changes its folder.
std::string ProgramToStart(const std::string& program) {
    // Bare names stay as they are for the PATH search. With /srv as current folder, "bin/tool"
    // becomes "/srv/bin/tool".
    if (program.find('/') == std::string::npos || program.front() == '/') {
        return program;
    }
    std::error_code error;
    auto absolute = std::filesystem::absolute(program, error);
    return error ? program : absolute.string();
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

}  // namespace

// Collects a child that has already ended, but neither kills nor waits for one still running.
Process::~Process() {
    Reap(false);
}

// The source is left marked as reaped, so its destructor leaves the child alone and it may start
// another.
Process::Process(Process&& other) noexcept
    : m_pid(std::exchange(other.m_pid, -1)),
      m_reaped(std::exchange(other.m_reaped, true)),
      m_terminated(other.m_terminated),
      m_terminateCode(other.m_terminateCode),
      m_exitCode(other.m_exitCode),
      m_error(std::move(other.m_error)) {}

Process& Process::operator=(Process&& other) noexcept {
    if (this != &other) {
        // The old pid is about to be overwritten, so this is the last chance to collect that
        // child.
        Reap(false);
        m_pid = std::exchange(other.m_pid, -1);
        m_reaped = std::exchange(other.m_reaped, true);
        m_terminated = other.m_terminated;
        m_terminateCode = other.m_terminateCode;
        m_exitCode = other.m_exitCode;
        m_error = std::move(other.m_error);
    }
    return *this;
}

bool Process::Start(const std::vector<std::string>& argv,
                    const std::filesystem::path& workingFolder) {
    m_error.clear();
    if (argv.empty() || argv.front().empty()) {
        m_error = "no program given";
        return false;
    }
    if (!m_reaped) {
        m_error = "this object still owns a child that has not been reaped";
        return false;
    }
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));  // posix_spawn does not write them
    }
    // The spawn calls find the end of the arguments by this null pointer.
    args.push_back(nullptr);

    SpawnSettings settings;
    int error = workingFolder.empty() ? 0 : settings.ChangeFolder(workingFolder);
    pid_t pid = -1;
    if (error == 0) {
        // Only the path to execute is resolved; the child still sees argv[0] as the caller wrote
        // it.
        error = settings.Spawn(pid, ProgramToStart(argv.front()), args.data());
    }
    if (error != 0) {
        m_error = "cannot start \"" + argv.front() + "\"" +
                  (workingFolder.empty() ? "" : " in \"" + workingFolder.string() + "\"") + ": " +
                  std::strerror(error);
        return false;
    }
    m_pid = pid;
    m_reaped = false;
    // A stale flag would make a SIGKILL from elsewhere report the previous child's terminate code.
    m_terminated = false;
    m_exitCode = STILL_ACTIVE;
    return true;
}

// True once the child is collected and m_exitCode is final; false only for a non-blocking look at
// a running child. Later calls return at once, because the pid may by then belong to another
// process.
bool Process::Reap(bool block) {
    if (m_reaped) {
        return true;
    }
    int status = 0;
    pid_t result = 0;
    do {
        result = ::waitpid(m_pid, &status, block ? 0 : WNOHANG);
    } while (result < 0 && errno == EINTR);
    if (result == 0) {
        return false;
    }
    // Set even when waitpid failed, or a timed Wait would keep polling a child it can't collect.
    m_reaped = true;
    if (result < 0) {
        m_exitCode = kExitCodeUnknown;
    } else if (WIFEXITED(status)) {
        m_exitCode = static_cast<std::uint32_t>(WEXITSTATUS(status));
    } else if (m_terminated && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) {
        // After Terminate(7) the killed child reports 7. A SIGKILL this object did not send gives
        // 128 + 9 = 137.
        m_exitCode = m_terminateCode;
    } else {
        m_exitCode = kSignalExitBase + static_cast<std::uint32_t>(WTERMSIG(status));
    }
    return true;
}

bool Process::IsStillActive() {
    return !Reap(false);
}

std::uint32_t Process::ExitCode() {
    return Reap(false) ? m_exitCode : STILL_ACTIVE;
}

// An unlimited wait blocks inside waitpid; a limited one polls. Each round looks at the child
// before the clock, so one that ended during the last sleep still counts. With 12 ms to go and no
// delays, the sleeps end at 5, 10 and 12 ms.
bool Process::Wait(std::uint32_t timeoutMs) {
    if (timeoutMs == kInfinite) {
        return Reap(true);
    }
    const TimePoint deadline = DeadlineAfter(timeoutMs);
    while (!Reap(false)) {
        const TimePoint now = Clock().Now();
        if (now >= deadline) {
            return false;
        }
        // Until a point taken from the same reading as the check: a clock that moves on
        // between the two can then never carry the wait past its deadline.
        Clock().SleepUntil(std::min(now + kWaitPollStep, deadline));
    }
    return true;
}

// Returns without waiting for the end. A child that exited on its own but is not yet collected
// still accepts the signal, and Reap then reports its real exit code instead of the one given
// here.
bool Process::Terminate(std::uint32_t exitCode) {
    if (m_reaped) {
        m_error = "no running child to end";
        return false;
    }
    if (::kill(m_pid, SIGKILL) != 0) {
        m_error = std::string("cannot end the child: ") + std::strerror(errno);
        return false;
    }
    m_terminated = true;
    m_terminateCode = exitCode;
    return true;
}

bool StartDetached(const std::vector<std::string>& argv, std::string* error) {
    // Children that may still run; each is reaped by a later call once it has ended.
    static std::mutex detachedMutex;
    static std::vector<Process> detached;
    Process child;
    if (!child.Start(argv)) {
        if (error != nullptr) {
            *error = child.ErrorText();
        }
        return false;
    }
    std::lock_guard guard(detachedMutex);
    // The check itself collects ended children, so dropping their entries loses nothing.
    std::erase_if(detached, [](Process& started) { return !started.IsStillActive(); });
    detached.push_back(std::move(child));
    return true;
}

// Blanks outside quotes separate arguments. An empty or blank line gives an empty list, and an
// unclosed quote runs to the end of the line.
std::vector<std::string> CommandLineToArgv(std::string_view line) {
    std::vector<std::string> args;
    std::size_t i = 0;
    for (;;) {
        while (i < line.size() && IsBlank(line[i])) {
            ++i;
        }
        if (i == line.size()) {
            return args;
        }
        // Created before any character is read, so a bare pair of quotes yields an empty argument.
        std::string arg;
        bool quoted = false;
        while (i < line.size() && (quoted || !IsBlank(line[i]))) {
            if (line[i] == '\\') {
                const std::size_t start = i;
                // A run reaching the end of the line gives npos, which min turns into the line's
                // size.
                i = std::min(line.find_first_not_of('\\', i), line.size());
                const std::size_t slashes = i - start;
                const bool beforeQuote = i < line.size() && line[i] == '"';
                // Backslashes are halved only before a quote: four and a quote give two, and the
                // quote is then handled as a delimiter. Three and a quote give one backslash and a
                // literal quote. Elsewhere, as in C:\dir, they stay unchanged.
                arg.append(beforeQuote ? slashes / 2 : slashes, '\\');
                if (beforeQuote && slashes % 2 == 1) {
                    arg += '"';
                    ++i;
                }
            } else if (line[i] == '"') {
                // Inside quotes a doubled quote is one literal quote and quoting goes on, so
                // "a""b" becomes a"b.
                if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                    arg += '"';
                    ++i;
                } else {
                    // Quotes may open or close in mid-argument: a" "b is the single argument a b.
                    quoted = !quoted;
                }
                ++i;
            } else {
                arg += line[i++];
            }
        }
        args.push_back(std::move(arg));
    }
}

}  // namespace kv::platform
