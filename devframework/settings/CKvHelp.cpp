/*
 * Finds the HTML page for a help topic and hands it to an opener function. ShowHelp calls
 * FindHelpFile, which looks in m_helpFolder and leaves its result in m_helpPath; the opener then
 * gets that path. Both the folder and the opener can be replaced between calls, and the next
 * ShowHelp uses the new ones. Each failure ends in a message box titled with the registered
 * application's product title.
 */
#include "settings/CKvHelp.h"

#include <memory>
#include <system_error>
#include <utility>

#include "kv/platform/Notifier.h"
#include "kv/platform/Paths.h"
#include "settings/ApplicationRegistry.h"
#include "settings/FrameworkLog.h"

namespace {

// The error_code overload makes a missing or unreadable path count as no page, where the plain
// overload could throw out of a help request.
bool IsPage(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

}  // namespace

CKvHelp::CKvHelp(std::filesystem::path helpFolder, kv::devframework::OpenFunction open)
    : m_helpFolder(std::move(helpFolder)), m_open(std::move(open)) {}

CKvHelp::~CKvHelp() = default;

CKvHelp* CKvHelp::Instance(bool create) {
    // Lives until the process ends, as the help object always has.
    static std::unique_ptr<CKvHelp> instance;
    // Instance(false) lets a caller ask for the object without making one, so its result has to be
    // checked for null.
    if (!instance && create) {
        instance = std::make_unique<CKvHelp>();
    }
    return instance.get();
}

std::filesystem::path CKvHelp::ProgramHelpFolder(std::string_view book) {
    return kv::platform::ProgramFolder() / kHelpFolderName / book;
}

std::filesystem::path CKvHelp::DefaultHelpFolder() {
    return ProgramHelpFolder(kLauncherHelpBook);
}

void CKvHelp::SetOpenFunction(kv::devframework::OpenFunction open) {
    m_open = std::move(open);
}

void CKvHelp::SetHelpFolder(std::filesystem::path folder) {
    m_helpFolder = std::move(folder);
}

bool CKvHelp::FindHelpFile(int context) {
    // The order is the rule: for context 12, "12.html" wins and "index.html" is tried only when
    // that page is missing.
    for (const auto& page :
         {m_helpFolder / (std::to_string(context) + ".html"), m_helpFolder / kIndexPage}) {
        if (IsPage(page)) {
            m_helpPath = page.string();
            return true;
        }
    }
    kv::platform::GetNotifier().MessageBox(kNotFoundMessage + m_helpFolder.string(),
                                           kv::devframework::RegisteredApplication().productTitle,
                                           MB_OK);
    return false;
}

void CKvHelp::ShowHelp(int context) {
    if (!FindHelpFile(context)) {
        return;
    }
    // An empty std::function would throw when called, so it is tested first and treated like an
    // opener that failed.
    if (!m_open || !m_open(m_helpPath)) {
        kv::devframework::FrameworkLog(kLogError, "Could not open the help page %s",
                                       m_helpPath.c_str());
        kv::platform::GetNotifier().MessageBox(
            kNoBrowserMessage + m_helpPath + ".\nOpen the page in a web browser yourself.",
            kv::devframework::RegisteredApplication().productTitle, MB_OK | MB_ICONWARNING);
    }
}
