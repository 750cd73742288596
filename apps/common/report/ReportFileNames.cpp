/*
 * Reduces a text to file-name characters and can append a time stamp, largest unit first.
 */
#include "report/ReportFileNames.h"

#include <cctype>
#include <cstdio>

namespace kv::appkit {

namespace {

constexpr char kReplacement = '_';
constexpr int kTmYearBase = 1900;
// Six fields of up to 11 characters each (an int out of its calendar range) and the zero.
constexpr std::size_t kStampSize = 6 * 11 + 1;

bool IsSafe(char c) {
    // The cast matters because isalnum is undefined for negative values, which a char above 127
    // can have.
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_';
}

}  // namespace

std::string SafeFileNamePart(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    // A non-blank exists here, so the search from the end succeeds: "  AB 1 " has first 2 and last
    // 5, keeps four characters and ends as "AB_1".
    text = text.substr(first, text.find_last_not_of(' ') - first + 1);
    std::string safe;
    safe.reserve(text.size());
    for (const char c : text) {
        safe += IsSafe(c) ? c : kReplacement;
    }
    return safe;
}

std::string TimeStampedName(std::string_view text, const std::tm& time) {
    char stamp[kStampSize]{};
    // tm_year counts from 1900 and tm_mon from 0, so year 124 and month 0 print as 202401.
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d%02d%02d%02d", time.tm_year + kTmYearBase,
                  time.tm_mon + 1, time.tm_mday, time.tm_hour, time.tm_min, time.tm_sec);
    return SafeFileNamePart(text) + stamp;
}

}  // namespace kv::appkit
