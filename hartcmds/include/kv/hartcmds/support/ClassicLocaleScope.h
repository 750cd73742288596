#pragma once
// Switches the calling thread to the "C" locale for its lifetime. Qt programs run in the user's
// locale, where strtod and printf would read and write "1,5"; texts of the library, device files
// and logs always use the decimal point.

#include <locale.h>

namespace kv::hartcmds {

class ClassicLocaleScope {
public:
    ClassicLocaleScope();
    ~ClassicLocaleScope();
    ClassicLocaleScope(const ClassicLocaleScope&) = delete;
    ClassicLocaleScope& operator=(const ClassicLocaleScope&) = delete;

private:
    locale_t m_previous;
};

}  // namespace kv::hartcmds
