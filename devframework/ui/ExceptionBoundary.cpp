#include "ui/ExceptionBoundary.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdio>
#include <exception>

#include "kv/platform/DebugOutput.h"
#include "kv/platform/KvComError.h"
#include "kv/platform/Notifier.h"

namespace kv::ui {

namespace {

constexpr const char* kUnknownErrorText = "An unexpected error occurred.";

}  // namespace

std::string CurrentExceptionText() {
    try {
        throw;
    } catch (const KvComError& e) {
        char code[16];
        std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(e.Error()));
        return e.Description() + " (" + code + ")";
    } catch (const std::exception& e) {
        const std::string text = e.what();
        return text.empty() ? kUnknownErrorText : text;
    } catch (...) {
        return kUnknownErrorText;
    }
}

namespace {

std::string Caption() {
    if (QCoreApplication::instance() == nullptr) {
        return {};
    }
    return QGuiApplication::applicationDisplayName().toStdString();
}

}  // namespace

void ReportCurrentException(std::string_view where) noexcept {
    try {
        const std::string text = CurrentExceptionText();
        platform::DebugOutput("[ui] exception in " + std::string(where) + ": " + text);
        platform::GetNotifier().MessageBox(text, Caption(), MB_OK | MB_ICONERROR);
    } catch (...) {
        // Reporting itself failed (out of memory, a notifier that throws): the handler still
        // must not let anything escape into Qt, and there is nobody left to tell.
        platform::DebugOutput("[ui] an exception could not be reported");
    }
}

}  // namespace kv::ui
