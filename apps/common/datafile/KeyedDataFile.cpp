/*
 * Reads, writes and checks the [DATA] values of device data files and converts between their texts
 * and numbers. CheckDataFile gathers the faults of the file as a whole and then those of single
 * keys, so that a caller can refuse a file before it takes any value from it. The checks are
 * strict and want the entire text to be a number, while DataLong, DataInt, DataReal and
 * FieldNumbers take what leading number they find. A value should therefore pass its check before
 * it is converted. No state is kept between calls.
 */
#include "datafile/KeyedDataFile.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <fstream>
#include <iterator>

#include "kv/platform/ProfileFile.h"

namespace kv::appkit {

namespace {

bool IsBlank(char c) {
    // The cast is needed because isspace is undefined for negative char values, which bytes above
    // 127 can be.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// to_chars rather than printf: the text must not follow the user's locale (a Qt program sets it).
std::string FixedText(double value, int precision) {
    // The largest double needs 309 digits before the point; with sign, point and six decimals that
    // is 317 characters, so the buffer holds any value at the precisions used here.
    char text[512];
    const auto result =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, precision);
    if (result.ec != std::errc{}) {
        return "0";
    }
    return std::string(text, result.ptr);
}

// Missing keys and faults are each cut to this number, which keeps the message short for a badly
// damaged file.
constexpr std::size_t kListedFaults = 12;

// The result points into the caller's text and is valid only as long as that text is.
std::string_view TrimmedView(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

bool SameLetters(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

}  // namespace

std::string DataFileFaults::Text(const std::filesystem::path& file) const {
    std::string text = "The file " + file.string() +
                       " is not a whole device data file; nothing was loaded and nothing is "
                       "written to the device.";
    if (!missing.empty()) {
        text += "\nMissing keys:";
        for (std::size_t i = 0; i < missing.size() && i < kListedFaults; ++i) {
            text += (i == 0 ? " " : ", ") + missing[i];
        }
        // With 15 missing keys the first 12 are named, followed by " and 3 more".
        if (missing.size() > kListedFaults) {
            text += " and " + std::to_string(missing.size() - kListedFaults) + " more";
        }
        text += '.';
    }
    for (std::size_t i = 0; i < faults.size() && i < kListedFaults; ++i) {
        text += "\n" + faults[i];
    }
    if (faults.size() > kListedFaults) {
        text += "\n... and " + std::to_string(faults.size() - kListedFaults) + " more.";
    }
    return text;
}

// An unreadable or empty file gives one fault and ends the check; a missing section and a cut last
// line can both be reported.
void CheckDataFileWhole(const std::filesystem::path& file, DataFileFaults& faults,
                        bool dataSection) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        faults.faults.push_back("The file cannot be read.");
        return;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        faults.faults.push_back("The file cannot be read.");
        return;
    }
    if (bytes.empty()) {
        faults.faults.push_back("The file is empty.");
        return;
    }
    // Starts as found when no section is asked for, so the fault below cannot arise.
    bool sectionFound = !dataSection;
    std::size_t lineCount = 0;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t end = std::min(bytes.find('\n', at), bytes.size());
        // Trimming also drops the carriage return of a CR LF line end, which would otherwise keep
        // "[DATA]" from matching.
        std::string_view line = TrimmedView(std::string_view(bytes).substr(at, end - at));
        sectionFound = sectionFound || SameLetters(line, "[DATA]");
        ++lineCount;
        at = end + 1;
    }
    if (!sectionFound) {
        faults.faults.push_back("The file holds no [DATA] section.");
    }
    if (bytes.back() != '\n') {
        faults.faults.push_back("Line " + std::to_string(lineCount) +
                                " has no line end: the file was cut short.");
    }
}

void CheckDataKeyRules(const std::filesystem::path& file, std::span<const DataKeyRule> rules,
                       DataFileFaults& faults) {
    for (const DataKeyRule& rule : rules) {
        // Asking with the absent marker tells a missing key from an empty value: the empty one is
        // present and goes to the rule's check.
        const std::string value = ReadDataValue(file, rule.key, kAbsentDataValue);
        if (value == kAbsentDataValue) {
            faults.missing.emplace_back(rule.key);
        } else if (rule.valid != nullptr && !rule.valid(value)) {
            faults.faults.push_back("The value \"" + value + "\" of " + rule.key +
                                    " is not one the device takes.");
        }
    }
}

DataFileFaults CheckDataFile(const std::filesystem::path& file, std::span<const DataKeyRule> rules,
                             bool dataSection) {
    DataFileFaults faults;
    CheckDataFileWhole(file, faults, dataSection);
    std::error_code error;
    // An empty file has its fault already, and looking up its keys would only list them all as
    // missing. The error test is needed too, because file_size returns a huge number on failure.
    if (std::filesystem::file_size(file, error) > 0 && !error) {
        CheckDataKeyRules(file, rules, faults);
    }
    return faults;
}

bool IntegerValueIn(std::string_view text, long long low, long long high) {
    text = TrimmedView(text);
    // from_chars takes no plus sign, so it is removed first.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    long long value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must reach the end of the text: " 42 " passes, "12abc" does not. A number too
    // large for long long fails through result.ec.
    return !text.empty() && result.ec == std::errc{} && result.ptr == text.data() + text.size() &&
           value >= low && value <= high;
}

// Stricter than DataReal: "2.5abc" and a number beyond double's range such as "1e999" are refused
// here, while DataReal gives a value for both.
bool RealNumberValue(std::string_view text) {
    text = TrimmedView(text);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    double value = 0.0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && result.ec == std::errc{} && result.ptr == text.data() + text.size();
}

bool ThreeDigitListValue(std::string_view text, std::size_t count) {
    text = TrimmedView(text);
    // With the exact length and only digits, each substr below is a full field without sign or
    // blank. For a count of 2, "007255" passes and "007256" fails on its second field.
    if (text.size() != 3 * count || !std::ranges::all_of(text, IsDigit)) {
        return false;
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (DataInt(text.substr(3 * i, 3)) > 255) {
            return false;
        }
    }
    return true;
}

// Whether the old file exists is looked up when the error is made, and the text is fixed from then
// on. The error must be made with the file the user knows, not with a temporary one.
DataFileWriteError::DataFileWriteError(const std::filesystem::path& file)
    : std::runtime_error("Could not write the device data file " + file.string() +
                         (std::filesystem::exists(file) ? "; the old file is kept whole." : ".")) {}

void WriteDataValue(const std::filesystem::path& file, const char* key, const std::string& value) {
    if (!kv::platform::WritePrivateProfileString(kDataSectionKey, key, value.c_str(), file)) {
        throw DataFileWriteError(file);
    }
}

// A longer value is cut without notice. 199 characters hold 66 whole three-digit numbers (198
// digits), so a longer list does not come back complete.
std::string ReadDataValue(const std::filesystem::path& file, const char* key,
                          std::string_view absent) {
    char buffer[kDataValueBuffer];
    const std::uint32_t length = kv::platform::GetPrivateProfileString(
        kDataSectionKey, key, absent, buffer, static_cast<std::uint32_t>(sizeof buffer), file);
    return std::string(buffer, length);
}

// Quotes inside the text are not escaped.
std::string QuotedValue(std::string_view text) {
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted += '"';
    quoted += text;
    quoted += '"';
    return quoted;
}

// 1.5 gives "1.500000".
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
        // 255 gives '2' from 255 / 100, '5' from 25 % 10 and '5' from 255 % 10; 7 gives "007", so
        // each byte keeps its width of three.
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
        // Tested before multiplying, because signed overflow is undefined. With a 32-bit long,
        // 214748364 may still take the digit 7 but saturates on 8. LONG_MIN's own digits also end
        // here and give the right value.
        if (value > (LONG_MAX - digit) / 10) {
            return negative ? LONG_MIN : LONG_MAX;
        }
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

// The clamping matters where long is wider than int; a plain cast would there turn a huge number
// into an unrelated one.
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
    // from_chars, unlike atof, skips neither blanks nor a plus sign, so both are passed over by
    // hand. It does not follow the locale: the decimal separator is always a point.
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
    // Every field starts as `missing`, so the result has one entry per width however short the
    // text is. "0071" with three fields of width 3 and -1 for `missing` gives 7, 1, -1.
    std::vector<int> numbers(widths.size(), missing);
    std::size_t at = 0;
    for (std::size_t field = 0; field < widths.size(); ++field) {
        while (at < text.size() && IsBlank(text[at])) {
            ++at;
        }
        // The width counts from the first character that is not blank and includes a sign:
        // "-12345" read with width 3 gives -12 and then 345.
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
        // The next field starts where the digits stopped, not at the full width: "12 3456" with
        // widths 3, 2, 2 gives 12, 34, 56.
        at = stop;
    }
    return numbers;
}

// Reads back what ThreeDigitList writes: "001255" with a count of 2 gives 1 and 255. It checks no
// range, which is left to ThreeDigitListValue.
std::vector<int> ThreeDigitNumbers(std::string_view text, std::size_t count, int missing) {
    const std::vector<int> widths(count, 3);
    return FieldNumbers(text, widths, missing);
}

}  // namespace kv::appkit
