/*
 * Thin wrappers that let pages, procedures and reports reach the program's texts, the registered
 * application, the device variables and the notifier without repeating the lookups.
 * ProductMessageBox takes its title from ProductTitle at each call.
 */
#include "startup/PallasCommon.h"

#include <QColor>

#include <algorithm>
#include <cctype>

#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "settings/ApplicationRegistry.h"
#include "workers/HartCmdPasses.h"

namespace kv::pallas {

std::string ProgramString(const char* symbol) {
    return std::string(kv::rc::ProgramText(symbol));
}

const std::string& ProductTitle() {
    return kv::devframework::RegisteredApplication().productTitle;
}

std::uint8_t RequiredByte(const char* name) {
    return kv::devframework::FindDeviceVariable(name, true)->Value(std::uint8_t{});
}

int ProductMessageBox(const std::string& text, unsigned type) {
    return kv::platform::GetNotifier().MessageBox(text, ProductTitle(), type);
}

// QColor::fromRgb ignores the top byte, so a plain 0xRRGGBB comes out opaque.
QColor Colour(std::uint32_t rgb) {
    return QColor::fromRgb(static_cast<QRgb>(rgb));
}

std::string Upper(std::string text) {
    // The lambda takes unsigned char because std::toupper is undefined for negative values.
    std::ranges::transform(text, text.begin(),
                           [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

std::string NumberedName(const char* name, int n) {
    return kv::hartcmds::StringPrintf("%s_%d", name, n);
}

}  // namespace kv::pallas
