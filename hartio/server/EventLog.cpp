#include "server/EventLog.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "kv/platform/Clock.h"
#include "kv/platform/DebugOutput.h"

namespace kv::hartio {

namespace {

std::mutex g_pathMutex;  // guards LogPath()

std::filesystem::path& LogPath() {
    static std::filesystem::path path{std::string(EventLog::kFileName)};
    return path;
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

void EventLog::LogEvent(std::string_view text) {
    kv::platform::DebugOutput(text);
    if (!m_enabled) {
        return;
    }
    std::lock_guard guard(m_writeMutex);
    const std::string line = FormatLine(kv::platform::GetLocalTime(), text);
    // Opened and closed for every line: other objects and processes append to the same file.
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(FilePath().c_str(), "a"));
    if (!file) {
        return;  // a log that cannot be opened loses the line; the debug output still has it
    }
    std::fwrite(line.data(), 1, line.size(), file.get());
}

void EventLog::SetFolder(const std::string& folder) {
    std::lock_guard guard(g_pathMutex);
    // Joined as text, like the folder was given: a trailing separator doubles, which is harmless.
    LogPath() = folder + "/" + std::string(kFileName);
}

std::filesystem::path EventLog::FilePath() {
    std::lock_guard guard(g_pathMutex);
    return LogPath();
}

std::string EventLog::FormatLine(const kv::platform::LocalTime& time, std::string_view text) {
    char stamp[128];
    const int n =
        std::snprintf(stamp, sizeof stamp, "%02d/%02d/%04d %02d:%02d:%02d.%d:    ", time.month,
                      time.day, time.year, time.hour, time.minute, time.second, time.milliseconds);
    std::string line(stamp, n > 0 ? std::min(static_cast<std::size_t>(n), sizeof stamp - 1) : 0);
    line.append(text);
    line.push_back('\n');
    return line;
}

}  // namespace kv::hartio
