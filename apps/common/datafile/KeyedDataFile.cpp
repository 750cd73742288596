#include "datafile/KeyedDataFile.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>

#include "kv/platform/ProfileFile.h"

namespace kv::appkit {

namespace {

bool IsBlank(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// to_chars rather than printf: the text must not follow the user's locale (a Qt program sets it).
std::string FixedText(double value, int precision) {
    char text[512];
    const auto result =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, precision);
    if (result.ec != std::errc{}) {
        return "0";
    }
    return std::string(text, result.ptr);
}

}  // namespace

DataFileWriteError::DataFileWriteError(const std::filesystem::path& file)
    : std::runtime_error("Could not write the device data file " + file.string()) {}

void WriteDataValue(const std::filesystem::path& file, const char* key, const std::string& value) {
    if (!kv::platform::WritePrivateProfileString(kDataSectionKey, key, value.c_str(), file)) {
        throw DataFileWriteError(file);
    }
}

std::string ReadDataValue(const std::filesystem::path& file, const char* key,
                          std::string_view absent) {
    char buffer[kDataValueBuffer];
    const std::uint32_t length = kv::platform::GetPrivateProfileString(
        kDataSectionKey, key, absent, buffer, static_cast<std::uint32_t>(sizeof buffer), file);
    return std::string(buffer, length);
}

std::string QuotedValue(std::string_view text) {
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted += '"';
    quoted += text;
    quoted += '"';
    return quoted;
}

std::string RealValue(double value) {
    return FixedText(value, 6);
}

std::string RealValue1(double value) {
    return FixedText(value, 1);
}

std::string ThreeDigitList(std::span<const std::uint8_t> bytes) {
    std::string text;
    text.reserve(3 * bytes.size());
    for (const std::uint8_t byte : bytes) {
        text += static_cast<char>('0' + byte / 100);
        text += static_cast<char>('0' + byte / 10 % 10);
        text += static_cast<char>('0' + byte % 10);
    }
    return text;
}

long DataLong(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && IsBlank(text[at])) {
        ++at;
    }
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    long value = 0;
    for (; at < text.size() && IsDigit(text[at]); ++at) {
        const int digit = text[at] - '0';
        if (value > (LONG_MAX - digit) / 10) {
            return negative ? LONG_MIN : LONG_MAX;
        }
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

int DataInt(std::string_view text) {
    const long value = DataLong(text);
    if (value > INT_MAX) {
        return INT_MAX;
    }
    if (value < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

double DataReal(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && IsBlank(text[at])) {
        ++at;
    }
    if (at < text.size() && text[at] == '+') {
        ++at;
    }
    double value = 0.0;
    const auto result = std::from_chars(text.data() + at, text.data() + text.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        return text[at] == '-' ? -HUGE_VAL : HUGE_VAL;
    }
    return result.ec == std::errc{} ? value : 0.0;
}

std::vector<int> FieldNumbers(std::string_view text, std::span<const int> widths, int missing) {
    std::vector<int> numbers(widths.size(), missing);
    std::size_t at = 0;
    for (std::size_t field = 0; field < widths.size(); ++field) {
        while (at < text.size() && IsBlank(text[at])) {
            ++at;
        }
        const std::size_t end = std::min(text.size(), at + static_cast<std::size_t>(widths[field]));
        std::size_t digitsAt = at;
        if (digitsAt < end && (text[digitsAt] == '+' || text[digitsAt] == '-')) {
            ++digitsAt;
        }
        if (digitsAt >= end || !IsDigit(text[digitsAt])) {
            break;
        }
        std::size_t stop = digitsAt;
        while (stop < end && IsDigit(text[stop])) {
            ++stop;
        }
        numbers[field] = DataInt(text.substr(at, stop - at));
        at = stop;
    }
    return numbers;
}

std::vector<int> ThreeDigitNumbers(std::string_view text, std::size_t count, int missing) {
    const std::vector<int> widths(count, 3);
    return FieldNumbers(text, widths, missing);
}

}  // namespace kv::appkit
