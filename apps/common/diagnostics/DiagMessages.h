#pragma once
// The messages of the diagnostic dialogs: texts of the application's text library by symbol,
// shown through the notifier with the application's title as caption. UI thread only.

#include <string>

namespace kv::appkit {

// The library's text of `symbol`; the symbol itself when the library has none.
std::string DiagLibraryText(const char* symbol);
// An OK box with the diagnostics' caption.
void TellDiag(const std::string& text);
// The pressure axis title of the diagnostic graphs: "<sGDG16> - <unit>".
std::string PressureAxisTitle(const std::string& unit);

}  // namespace kv::appkit
