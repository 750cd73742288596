#pragma once
// The log writer. Each module (program or library) has its own instance with its own settings
// (Singleton); every line of every instance in the process is written under the one named mutex
// "mutex" + pid, which the HART I/O server also takes, so lines never interleave. Thread-safe;
// never throws; a log file that cannot be opened leaves the line unwritten.

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "kv/hartcmds/support/Singleton.h"

namespace kv::platform {
class RecursiveMutex;
}

// Level of a line and of the two level settings; 1 is the most important.
enum KvTraceLevel : std::int32_t {
    kLogNone = 0,
    kLogError = 1,
    kLogWarn = 2,
    kLogInfo = 3,
    kLogInfo2 = 4,
    kLogInfo3 = 5,
};

enum KvLogOutputType : std::int32_t {
    kLogToStdout = 1,       // the process's standard output
    kLogToOpenFile = 2,     // the log file, kept open and flushed after every line
    kLogToFilePerLine = 3,  // the log file, opened for each line and closed after it
};

class CKvLogging : public Singleton<CKvLogging> {
public:
    // Longest formatted text written whole; a longer one is announced by the overflow banner
    // and cut to kCutLength.
    static constexpr std::size_t kMaxTextLength = 8095;
    static constexpr std::size_t kCutLength = 4095;
    static constexpr const char* kOverflowBanner =
        "\n*******************************\nLOGGING BUFFER OVERFLOWED!!!!\n"
        "*******************************\n";

    // Trace level 0, stdout level 0, output type 3, folder = current directory, file name =
    // LogFileNameFor(the executable).
    CKvLogging();
    virtual ~CKvLogging();
    CKvLogging(const CKvLogging&) = delete;
    CKvLogging& operator=(const CKvLogging&) = delete;

    void Log(int level, const char* format, ...) __attribute__((format(printf, 3, 4)));
    // Whether Log writes a line of this level: a caller whose arguments cost work to make (a
    // frame's bytes as text) asks first.
    bool Logs(int level) const { return m_traceLevel > kLogNone && level <= m_traceLevel; }

    void SetTraceLevel(int level) { m_traceLevel = level; }
    int GetTraceLevel() const { return m_traceLevel; }
    // Lines at or below this level are also echoed, without time stamp, to standard error.
    void SetStdoutLevel(int level) { m_stdoutLevel = level; }
    int GetStdoutLevel() const { return m_stdoutLevel; }

    // Ends the previous output (closes a file of ours), then 1 writes to standard output and 2
    // opens the log file; other values open nothing.
    void SetOutputType(int type);
    int GetLogOutputType() const { return m_outputType; }

    void SetFolder(const std::string& folder);
    void SetFileName(const std::string& fileName);
    // Copies: another thread may change the settings at any time.
    std::string GetFolder() const;
    std::string GetFileName() const;
    std::string GetFullPath() const;

    // Opens the full path for appending unless a stream is set; 0 or the errno of the failure.
    int OpenFile();
    // Closes a log file of ours and unsets the stream (standard output is never closed).
    void CloseFile();

    // The default log name of a program: its file name with ".log" appended. Linux programs
    // carry no ".exe", so nothing is cut ("data.tool" logs to "data.tool.log").
    static std::string LogFileNameFor(const std::filesystem::path& program);

private:
    void BuildPath();
    void WriteLine(int level, const std::string& text);

    std::atomic<std::int32_t> m_stdoutLevel{0};
    std::atomic<std::int32_t> m_traceLevel{0};
    std::atomic<std::int32_t> m_outputType{kLogToFilePerLine};
    kv::platform::RecursiveMutex& m_mutex;  // guards the fields below and the lines written
    std::string m_fullPath;
    std::string m_folder;
    std::string m_fileName;
    std::FILE* m_stream = nullptr;
};

template <>
KV_MODULE_LOCAL CKvLogging* Singleton<CKvLogging>::Instance(bool create);
template <>
KV_MODULE_LOCAL CSingletonObjMgr<CKvLogging>::~CSingletonObjMgr();
