/*
 * Falls back to the symbol when the library text is empty; that view then points at the caller's
 * own characters.
 */
#include "core/LauncherTexts.h"

#include "kv/rc/ProgramTexts.h"

namespace kv::launcher {

std::string_view LauncherText(const char* symbol) {
    const std::string_view found = kv::rc::ProgramText(symbol);
    return found.empty() ? std::string_view(symbol) : found;
}

}  // namespace kv::launcher
