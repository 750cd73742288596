#include "sheet/ModeNames.h"

#include <dlfcn.h>
#include <elf.h>
#include <link.h>

#include <cstddef>
#include <cstring>

#include "kv/rc/ProgramTexts.h"

namespace kv::appkit {

namespace {

// No name comes near this; it only stops a reader if an entry is not zero-ended.
constexpr std::size_t kMaxNameLength = 256;

// The entries of the object at `address` as the loaded library's symbol table sizes it; 0 when
// the loader knows no such object.
std::size_t EntriesOf(const char* const* address) {
    Dl_info info{};
    void* symbolEntry = nullptr;
    if (::dladdr1(address, &info, &symbolEntry, RTLD_DL_SYMENT) == 0 || symbolEntry == nullptr ||
        info.dli_saddr != address) {
        return 0;
    }
    const auto* entry = static_cast<const ElfW(Sym)*>(symbolEntry);
    return static_cast<std::size_t>(entry->st_size) / sizeof(const char*);
}

}  // namespace

std::string ModeNameOf(const char* table, int mode) {
    const kv::rc::TextLibrary* texts = kv::rc::ProgramTexts();
    const auto* names =
        texts != nullptr ? static_cast<const char* const*>(texts->Symbol(table)) : nullptr;
    if (names == nullptr || mode < 0 || static_cast<std::size_t>(mode) >= EntriesOf(names) ||
        names[mode] == nullptr) {
        return {};
    }
    return {names[mode], ::strnlen(names[mode], kMaxNameLength)};
}

}  // namespace kv::appkit
