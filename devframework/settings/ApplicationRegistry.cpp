#include "settings/ApplicationRegistry.h"

#include <utility>

namespace kv::devframework {

namespace {

// Written once at start-up on the user-interface thread, before anything reads it.
ApplicationInfo& Registered() {
    static ApplicationInfo info;
    return info;
}

}  // namespace

void RegisterApplication(ApplicationInfo info) {
    Registered() = std::move(info);
}

const ApplicationInfo& RegisteredApplication() {
    return Registered();
}

}  // namespace kv::devframework
