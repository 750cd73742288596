#include "kv/rc/TextLibrary.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "kv/rc/ExportedTexts.h"

namespace kv::rc {

namespace {

// No text of ours comes near this; it only stops a reader if a symbol is not zero-ended.
constexpr std::size_t kMaxTextLength = 64 * 1024;

// The program name becomes part of a file name: letters, digits and '_' keep it inside the
// folder it is looked up in.
bool IsValidProgramName(std::string_view program) {
    return !program.empty() && std::all_of(program.begin(), program.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_';
    });
}

}  // namespace

std::string TextLibrary::FileNameFor(std::string_view program) {
    return "librc_" + std::string(program) + ".so";
}

std::unique_ptr<TextLibrary> TextLibrary::Open(std::string_view program,
                                               const std::filesystem::path& folder,
                                               std::string& error) {
    if (!IsValidProgramName(program)) {
        error = "Invalid text library name \"" + std::string(program) + "\"";
        return nullptr;
    }
    const auto path = folder / FileNameFor(program);
    kv::platform::DynamicLibrary library;
    if (!library.Load(path.string())) {
        error = "Could not load " + path.string() + ": " + library.ErrorText();
        return nullptr;
    }
    return std::unique_ptr<TextLibrary>(new TextLibrary(std::move(library)));
}

TextLibrary::TextLibrary(kv::platform::DynamicLibrary library)
    : m_path(library.Path()), m_library(std::move(library)) {}

TextLibrary::~TextLibrary() = default;

const void* TextLibrary::Symbol(const char* name) const {
    std::lock_guard guard(m_mutex);
    return m_library.RawSymbol(name);
}

std::string_view TextLibrary::Text(const char* name) const {
    const auto* text = static_cast<const char*>(Symbol(name));
    return text ? std::string_view(text, ::strnlen(text, kMaxTextLength)) : std::string_view();
}

std::string_view TextLibrary::MonthCodes() const {
    auto codes = Text(symbol::kMonthCodes);
    return codes.size() >= kMonthCodesLength ? codes.substr(0, kMonthCodesLength)
                                             : std::string_view();
}

UnitNameTable TextLibrary::UnitNames() const {
    const auto* codes = static_cast<const std::uint8_t*>(Symbol(symbol::kUnitCodes));
    const auto* names = static_cast<const char* const*>(Symbol(symbol::kUnitNames));
    const auto* count = static_cast<const std::int16_t*>(Symbol(symbol::kUnitCount));
    if (!codes || !names || !count || *count < 0 || codes[*count] != UnitNameTable::kEndOfCodes) {
        return {};
    }
    const auto size = static_cast<std::size_t>(*count);
    // A 255 before the count's end closes the table early, as it would for a reader that only
    // walks to the first 255.
    const auto used = static_cast<std::size_t>(
        std::find(codes, codes + size, UnitNameTable::kEndOfCodes) - codes);
    return {std::span(codes, used), std::span(names, used)};
}

}  // namespace kv::rc
