#include "kv/hartcmds/support/CKvLogging.h"

#include <cerrno>
#include <cstdarg>
#include <mutex>
#include <system_error>

#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/platform/Clock.h"
#include "kv/platform/Locks.h"
#include "kv/platform/Paths.h"

namespace {

// Internal linkage on purpose: every module that compiles this file keeps its own writer.
CKvLogging* g_instance = nullptr;
CSingletonObjMgr<CKvLogging> g_instanceManager;

const char* PrefixFor(int level) {
    switch (level) {
        case kLogError:
            return "ERROR: ";
        case kLogWarn:
            return "WARN: ";
        case kLogInfo:
            return "INFO: ";
        case kLogInfo2:
            return "INFO2: ";
        case kLogInfo3:
            return "INFO3: ";
        default:
            return "";
    }
}

std::string CurrentFolder() {
    std::error_code error;
    auto folder = std::filesystem::current_path(error);
    return error ? std::string() : folder.string();
}

void WriteAll(std::FILE* stream, const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stream);
}

}  // namespace

template <>
CKvLogging* Singleton<CKvLogging>::Instance(bool create) {
    if (g_instance == nullptr && create) {
        g_instance = new CKvLogging();
    }
    return g_instance;
}

template <>
CSingletonObjMgr<CKvLogging>::~CSingletonObjMgr() {
    delete g_instance;
    g_instance = nullptr;
}

CKvLogging::CKvLogging()
    : m_mutex(kv::platform::NamedMutex(kv::platform::ProcessMutexName())),
      m_folder(CurrentFolder()),
      m_fileName(LogFileNameFor(kv::platform::ProgramPath())) {
    BuildPath();
}

// No lock here: the module's instance ends during exit, when the process's mutex registry may
// already be gone, and no other thread may use a writer that is being destroyed.
CKvLogging::~CKvLogging() {
    if (m_stream != nullptr && m_stream != stdout) {
        std::fclose(m_stream);
    }
}

std::string CKvLogging::LogFileNameFor(const std::filesystem::path& program) {
    return program.filename().string() + ".log";
}

void CKvLogging::Log(int level, const char* format, ...) {
    // Trace level 0 switches the writer off, whatever level a line claims.
    if (!Logs(level)) {
        return;
    }
    va_list args;
    va_start(args, format);
    std::string text = kv::hartcmds::VStringPrintf(format, args);
    va_end(args);

    // Held across the banner and the line, so that no other line comes between them.
    std::lock_guard lock(m_mutex);
    if (text.size() > kMaxTextLength) {
        Log(kLogError, "%s", kOverflowBanner);
        text.resize(kCutLength);
    }
    WriteLine(level, text);
}

void CKvLogging::WriteLine(int level, const std::string& text) {
    const char* prefix = PrefixFor(level);
    const auto now = kv::platform::GetLocalTime();
    const std::string line = kv::hartcmds::StringPrintf(
        "%s%s <%02d/%02d/%04d, %02d:%02d:%02d.%d>\n", prefix, text.c_str(), now.month, now.day,
        now.year, now.hour, now.minute, now.second, now.milliseconds);
    const int type = m_outputType;
    if (type == kLogToFilePerLine) {
        OpenFile();
    }
    if (m_stream != nullptr) {
        WriteAll(m_stream, line);
    }
    if (level <= m_stdoutLevel) {
        WriteAll(stderr, std::string(prefix) + text + "\n");
    }
    if (type == kLogToFilePerLine) {
        CloseFile();
    } else if (m_stream != nullptr) {
        std::fflush(m_stream);
    }
}

void CKvLogging::SetOutputType(int type) {
    std::lock_guard lock(m_mutex);
    CloseFile();
    m_outputType = type;
    if (type == kLogToStdout) {
        m_stream = stdout;
    } else if (type == kLogToOpenFile) {
        OpenFile();
    }
}

void CKvLogging::SetFolder(const std::string& folder) {
    std::lock_guard lock(m_mutex);
    m_folder = folder;
    BuildPath();
}

void CKvLogging::SetFileName(const std::string& fileName) {
    std::lock_guard lock(m_mutex);
    m_fileName = fileName;
    BuildPath();
}

std::string CKvLogging::GetFolder() const {
    std::lock_guard lock(m_mutex);
    return m_folder;
}

std::string CKvLogging::GetFileName() const {
    std::lock_guard lock(m_mutex);
    return m_fileName;
}

std::string CKvLogging::GetFullPath() const {
    std::lock_guard lock(m_mutex);
    return m_fullPath;
}

// Always one separator in between, also when the folder ends with one: the doubled separator
// does no harm and keeps the rule simple.
void CKvLogging::BuildPath() {
    m_fullPath = m_folder + "/" + m_fileName;
}

int CKvLogging::OpenFile() {
    std::lock_guard lock(m_mutex);
    if (m_stream != nullptr) {
        return 0;
    }
    // Close-on-exec: programs we start must not inherit the log file.
    m_stream = std::fopen(m_fullPath.c_str(), "ae");
    return m_stream != nullptr ? 0 : errno;
}

void CKvLogging::CloseFile() {
    std::lock_guard lock(m_mutex);
    if (m_stream != nullptr && m_stream != stdout) {
        std::fclose(m_stream);
    }
    m_stream = nullptr;
}
