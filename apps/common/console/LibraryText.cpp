/*
 * Fills printf-style texts from typed values without passing the text itself to printf.
 * FillLibraryText copies plain characters and hands each conversion to Parse, which splits it into
 * flags, width, precision and kind. Convert then asks the TextArg for the C++ type that kind
 * needs, Spec writes a fresh conversion with the matching length modifier, and Print runs it. The
 * rule to keep is that the type given to Print matches the specification built beside it.
 */
#include "console/LibraryText.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace kv::appkit {

namespace {

// Wider fields than this come from a broken text, not from a layout.
constexpr int kMaxField = 256;
// Limits how many flag characters of the text Spec looks at.
constexpr std::size_t kSpecMax = 32;

// A width or precision of -1 means that the text gave none; a kind of '\0' means that the text
// ended inside the conversion.
struct Conversion {
    std::string flags;
    int width = -1;
    int precision = -1;
    char kind = '\0';
    std::size_t length = 0;  // characters of the text it took, '%' included
};

// The clamp is applied at every digit, so the product never passes 2569 and a long number cannot
// overflow: "99999" gives 256. All its digits are still consumed, and -1 tells a missing number
// from 0.
int Digits(std::string_view text, std::size_t& at) {
    int value = 0;
    bool any = false;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        value = std::min(value * 10 + (text[at] - '0'), kMaxField);
        ++at;
        any = true;
    }
    return any ? value : -1;
}

// The conversion at text[start] == '%'.
Conversion Parse(std::string_view text, std::size_t start) {
    // For "%-08.3lf" this gives flags "-0", width 8, precision 3, kind 'f' and length 8. The '\0'
    // tests are needed because strchr also finds the terminator of its list.
    Conversion c;
    std::size_t at = start + 1;
    while (at < text.size() && std::strchr("-+ #0", text[at]) != nullptr && text[at] != '\0') {
        c.flags += text[at++];
    }
    c.width = Digits(text, at);
    if (at < text.size() && text[at] == '.') {
        ++at;
        // A point without digits means precision 0, as in printf.
        c.precision = std::max(Digits(text, at), 0);
    }
    // The text's length modifiers are skipped, not kept, because Convert chooses one for the type
    // it really passes.
    while (at < text.size() && std::strchr("hlLqjzt", text[at]) != nullptr && text[at] != '\0') {
        ++at;
    }
    c.kind = at < text.size() ? text[at] : '\0';
    // The length is cut at the end of the text, so a trailing "%5" does not move the caller past
    // it.
    c.length = std::min(at + 1, text.size()) - start;
    return c;
}

std::string Spec(const Conversion& c, const char* length, char kind) {
    // '#' belongs to the octal, hexadecimal and real conversions, '0' to the numbers; elsewhere
    // printf leaves them undefined.
    std::string flags;
    const bool hashAllowed = std::strchr("oxXfFeEgG", kind) != nullptr;
    const bool zeroAllowed = std::strchr("diouxXfFeEgG", kind) != nullptr;
    for (const char flag : c.flags.substr(0, kSpecMax)) {
        if ((flag == '#' && !hashAllowed) || (flag == '0' && !zeroAllowed)) {
            continue;
        }
        flags += flag;
    }
    std::string spec = "%" + flags;
    if (c.width >= 0) {
        spec += std::to_string(c.width);
    }
    if (c.precision >= 0) {
        spec += "." + std::to_string(c.precision);
    }
    return spec + length + kind;
}

template <class T>
std::string Print(const std::string& spec, T value) {
    // The buffer holds 576 characters, enough for the largest double with 256 decimals: 309
    // digits, the point, the decimals and a sign make 567. A longer "%s" text is cut at 575
    // characters by snprintf.
    std::vector<char> out(2 * kMaxField + 64);
    std::snprintf(out.data(), out.size(), spec.c_str(), value);
    return out.data();
}

std::string Convert(const Conversion& c, const TextArg& arg) {
    switch (c.kind) {
        case 'd':
        case 'i':
            return Print(Spec(c, "ll", 'd'), arg.Whole());
        case 'u':
        case 'x':
        case 'X':
        case 'o':
            // A negative number is shown as its 64-bit pattern, so -1 under "%x" prints sixteen
            // f's.
            return Print(Spec(c, "ll", c.kind), static_cast<unsigned long long>(arg.Whole()));
        case 'c':
            return Print(Spec(c, "", 'c'),
                         static_cast<int>(static_cast<unsigned char>(arg.Whole())));
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
            return Print(Spec(c, "", c.kind), arg.Real());
        case 's':
            return Print(Spec(c, "", 's'), arg.Text().c_str());
        // An unknown kind, "%n" and "%p" among them, writes nothing, though its value is used up.
        default:
            return std::string();
    }
}

}  // namespace

long long TextArg::Whole() const {
    switch (m_kind) {
        case Kind::Whole:
            return m_whole;
        // The limits lie just inside the range of a 64-bit integer, and NaN fails both
        // comparisons. The fraction is dropped: 3.9 gives 3.
        case Kind::Real:
            // Out of range or not a number: 0 rather than an undefined conversion.
            return m_real > -9.2e18 && m_real < 9.2e18 ? static_cast<long long>(m_real) : 0;
        case Kind::Text:
            // Reads the leading number only: "12 mA" gives 12, and a text without one gives 0.
            return std::strtoll(m_text.c_str(), nullptr, 10);
    }
    return 0;
}

double TextArg::Real() const {
    switch (m_kind) {
        case Kind::Whole:
            return static_cast<double>(m_whole);
        case Kind::Real:
            return m_real;
        case Kind::Text:
            return std::strtod(m_text.c_str(), nullptr);
    }
    return 0.0;
}

std::string TextArg::Text() const {
    switch (m_kind) {
        case Kind::Whole:
            return std::to_string(m_whole);
        case Kind::Real:
            // "%g" keeps six significant digits, so 1234567.0 reads 1.23457e+06.
            return Print("%g", m_real);
        case Kind::Text:
            return m_text;
    }
    return {};
}

std::string FillLibraryText(std::string_view format, std::initializer_list<TextArg> args) {
    std::string out;
    auto next = args.begin();
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out += format[i];
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        const Conversion c = Parse(format, i);
        // The loop's own ++i takes the last character of the conversion. It is skipped even when
        // no value is left: "%3d of %s" with the single value 7 gives "  7 of ".
        i += c.length - 1;
        if (next != args.end()) {
            out += Convert(c, *next++);
        }
    }
    return out;
}

}  // namespace kv::appkit
