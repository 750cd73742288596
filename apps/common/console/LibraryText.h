#pragma once
// A printf-style text of a program's text library filled from typed values. The library lies
// outside the program, so its conversions are not trusted to match the values: each conversion
// takes the next value converted to the kind the conversion names (a whole number, a real or a
// text), a conversion without a value left writes nothing, and widths and precisions are bounded.
// Pure functions.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

namespace kv::appkit {

class TextArg {
public:
    template <class T>
    requires std::is_integral_v<T> TextArg(
        T value)  // NOLINT(google-explicit-constructor): the values of a call read naturally
        : m_kind(Kind::Whole), m_whole(static_cast<long long>(value)) {}
    template <class T>
    requires std::is_floating_point_v<T> TextArg(T value)  // NOLINT(google-explicit-constructor)
        : m_kind(Kind::Real), m_real(static_cast<double>(value)) {}
    TextArg(std::string text)  // NOLINT(google-explicit-constructor)
        : m_kind(Kind::Text), m_text(std::move(text)) {}
    TextArg(const char* text) : TextArg(std::string(text)) {}  // NOLINT

    long long Whole() const;
    double Real() const;
    std::string Text() const;

private:
    enum class Kind { Whole, Real, Text };
    Kind m_kind;
    long long m_whole = 0;
    double m_real = 0.0;
    std::string m_text;
};

std::string FillLibraryText(std::string_view format, std::initializer_list<TextArg> args);

// The text symbol of a flag: `whenSet` when it is set, else `whenClear`.
constexpr const char* Either(bool set, const char* whenSet, const char* whenClear) {
    return set ? whenSet : whenClear;
}

}  // namespace kv::appkit
