#pragma once
// The server's event log: every event text goes to the debug output, and, while the log is
// switched on, one stamped line per event is appended to "KvHartComm.Log". The file's folder is
// one setting for the whole process. Thread-safe; the lines of one log are written one at a time.
// Callers never hand it secrets (frame dumps mask them before they get here).

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

namespace kv::platform {
struct LocalTime;
}

namespace kv::hartio {

class EventLog {
public:
    static constexpr std::string_view kFileName = "KvHartComm.Log";

    void SetEnabled(bool on) { m_enabled = on; }
    bool IsEnabled() const { return m_enabled; }
    void LogEvent(std::string_view text);

    // The process-wide log file: kFileName in the current folder until a folder is set.
    static void SetFolder(const std::string& folder);
    static std::filesystem::path FilePath();

    // "MM/DD/YYYY hh:mm:ss.ms:    text\n" (milliseconds not padded).
    static std::string FormatLine(const kv::platform::LocalTime& time, std::string_view text);

private:
    std::atomic<bool> m_enabled{false};
    std::mutex m_writeMutex;  // one line of this log at a time
};

}  // namespace kv::hartio
