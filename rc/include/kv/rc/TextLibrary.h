#pragma once
// One loaded program text library, librc_<program>.so. The object owns the loaded library and
// unloads it when destroyed; every text and view it hands out points into the library and is
// valid only while the object lives. Reading is thread-safe; the object is not copied.

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "kv/platform/DynamicLibrary.h"
#include "kv/rc/UnitNameTable.h"

namespace kv::rc {

class TextLibrary {
public:
    // Number of characters of the month-code text: 12 months and the unknown month, 4 each.
    static constexpr std::size_t kMonthCodesLength = 13 * 4;

    // The file name of a program's library: "librc_<program>.so".
    static std::string FileNameFor(std::string_view program);

    // Opens the program's library in `folder`. Null when the program name is not made of
    // letters, digits and '_' or the library cannot be loaded; `error` then says why (with the
    // path and the loader's own text).
    static std::unique_ptr<TextLibrary> Open(std::string_view program,
                                             const std::filesystem::path& folder,
                                             std::string& error);

    ~TextLibrary();
    TextLibrary(const TextLibrary&) = delete;
    TextLibrary& operator=(const TextLibrary&) = delete;

    const std::filesystem::path& Path() const { return m_path; }

    // Address of an exported symbol, or null when the library has none of that name.
    const void* Symbol(const char* name) const;
    // An exported text (a zero-ended character array); empty when the library has none.
    std::string_view Text(const char* name) const;
    // The month codes; empty when missing or shorter than kMonthCodesLength.
    std::string_view MonthCodes() const;
    // The unit table; empty when one of its three symbols is missing or the codes are not
    // closed by 255 at the position the count gives.
    UnitNameTable UnitNames() const;

private:
    explicit TextLibrary(kv::platform::DynamicLibrary library);

    const std::filesystem::path m_path;
    mutable std::mutex m_mutex;  // guards m_library (a lookup records its error text there)
    mutable kv::platform::DynamicLibrary m_library;
};

}  // namespace kv::rc
