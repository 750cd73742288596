#include "settings/DesktopOpen.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "kv/platform/Process.h"
#include "settings/FrameworkLog.h"

namespace kv::devframework {

namespace {

constexpr const char* kDesktopOpener = "xdg-open";

std::mutex g_openersMutex;  // guards g_openers
// Openers that may still run; kept so each is reaped once it ends instead of staying a zombie.
std::vector<kv::platform::Process> g_openers;

void ForgetEndedOpeners() {
    std::erase_if(g_openers, [](kv::platform::Process& opener) { return !opener.IsStillActive(); });
}

}  // namespace

bool OpenWithDesktop(const std::string& target) {
    kv::platform::Process opener;
    if (!opener.Start({kDesktopOpener, target})) {
        FrameworkLog(kLogError, "Could not start %s for %s: %s", kDesktopOpener, target.c_str(),
                     opener.ErrorText().c_str());
        return false;
    }
    std::lock_guard guard(g_openersMutex);
    ForgetEndedOpeners();
    g_openers.push_back(std::move(opener));
    return true;
}

}  // namespace kv::devframework
