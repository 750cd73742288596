#pragma once
// What each application supplies to the framework: the name of its product section (settings
// section and data folder, "PALLAS"), its product title (caption of the framework's message
// boxes, "Orlent PALLAS"), the objects holding its bound values and globals, and its own log
// writer (Singleton<CKvLogging>::Instance() of the application), which the framework writes
// to. The application registers once at start-up, before the framework is used; the objects
// stay the application's and must outlive their use by the framework.

#include <string>

class CKvLogging;

namespace kv::devframework {

struct ApplicationGlobals;
struct BoundDeviceValues;

struct ApplicationInfo {
    std::string productSection;
    std::string productTitle;
    ApplicationGlobals* globals = nullptr;
    BoundDeviceValues* boundValues = nullptr;
    CKvLogging* log = nullptr;
};

// Replaces what was registered before.
void RegisterApplication(ApplicationInfo info);
// Empty texts and null objects until an application registered.
const ApplicationInfo& RegisteredApplication();

}  // namespace kv::devframework
