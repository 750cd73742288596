/*
 * Fetches dialog texts by symbol from the program's texts and shows messages in a notifier box.
 */
#include "diagnostics/DiagMessages.h"

#include "diagnostics/DiagnosticsState.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"

namespace kv::appkit {

std::string DiagLibraryText(const char* symbol) {
    const std::string_view text = kv::rc::ProgramText(symbol);
    return text.empty() ? std::string(symbol) : std::string(text);
}

std::string PressureAxisTitle(const std::string& unit) {
    return DiagLibraryText("sGDG16") + " - " + unit;
}

void TellDiag(const std::string& text) {
    // The caption is read on each call, so it follows the application title held at that moment.
    kv::platform::GetNotifier().MessageBox(text, Diagnostics().context.appTitle, MB_OK);
}

}  // namespace kv::appkit
