#include "kv/hartcmds/support/ClassicLocaleScope.h"

namespace kv::hartcmds {

namespace {

locale_t ClassicLocale() {
    // Kept for the process's life: uselocale needs the object while any thread uses it.
    static const locale_t classic = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return classic;
}

}  // namespace

ClassicLocaleScope::ClassicLocaleScope()
    : m_previous(ClassicLocale() != nullptr ? uselocale(ClassicLocale()) : nullptr) {}

ClassicLocaleScope::~ClassicLocaleScope() {
    if (m_previous != nullptr) {
        uselocale(m_previous);
    }
}

}  // namespace kv::hartcmds
