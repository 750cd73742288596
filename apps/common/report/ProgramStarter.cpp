#include "report/ProgramStarter.h"

#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "kv/platform/Process.h"
#include "settings/FrameworkLog.h"

namespace kv::appkit {

namespace {

bool Exists(const std::filesystem::path& path) {
    std::error_code ignored;  // an unreadable folder counts as not there
    return std::filesystem::exists(path, ignored);
}

// Why a start failed: the spawn tells only a text, so the file the start would have run is
// looked at again. A name without '/' is searched in PATH as the spawn searched it.
StartOutcome ClassifyFailure(const std::string& program) {
    if (program.find('/') != std::string::npos) {
        return Exists(program) ? StartOutcome::NotExecutable : StartOutcome::NotFound;
    }
    const char* pathVariable = std::getenv("PATH");
    std::string_view folders = pathVariable != nullptr ? pathVariable : "";
    while (!folders.empty()) {
        const auto colon = folders.find(':');
        const std::string_view folder = folders.substr(0, colon);
        if (!folder.empty() && Exists(std::filesystem::path(folder) / program)) {
            return StartOutcome::NotExecutable;
        }
        folders.remove_prefix(colon == std::string_view::npos ? folders.size() : colon + 1);
    }
    return StartOutcome::NotFound;
}

}  // namespace

StartOutcome SpawnProgram(const std::vector<std::string>& argv) {
    if (argv.empty() || argv.front().empty()) {
        return StartOutcome::NotFound;
    }
    std::string error;
    if (!kv::platform::StartDetached(argv, &error)) {
        kv::devframework::FrameworkLog(kLogError, "%s", error.c_str());
        return ClassifyFailure(argv.front());
    }
    return StartOutcome::Started;
}

}  // namespace kv::appkit
