#pragma once
// The [DATA] section of the older applications' device data files: one "key=value" line per
// value, read and written through the platform's profile functions. A program describes its
// values as a key table (DataKey rows); writing goes through the table in order and updates the
// keys of an existing file in place, reading looks each key up wherever it stands in the file.
// Values are read into a 200-character buffer (at most 199 characters) without their quotes;
// an absent key reads as the row's absent text, or keeps its value when the row has none.
//
// A restore reads nothing from a file before the whole file was checked (CheckDataKeys): a file
// cut short (its last line without a line end, or keys missing), a value that is not a number of
// its variable's type or lies outside that type's range is refused, naming the file, the missing
// keys and the bad values, and the program's values stay as they were.
//
// The table's functions take the program's context (the state a conversion depends on, such as
// the kind of file being read). UI thread, like the values they move.

#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <limits>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kv::appkit {

inline constexpr std::size_t kDataValueBuffer = 200;
inline constexpr char kDataSectionKey[] = "DATA";

// A [DATA] key or file that could not be written; what() names the file and, when it exists,
// says that it is kept as it was.
class DataFileWriteError : public std::runtime_error {
public:
    explicit DataFileWriteError(const std::filesystem::path& file);
};

// Writes one [DATA] key; throws DataFileWriteError when the file refuses it.
void WriteDataValue(const std::filesystem::path& file, const char* key, const std::string& value);
// One [DATA] value, at most kDataValueBuffer - 1 characters, quotes removed.
std::string ReadDataValue(const std::filesystem::path& file, const char* key,
                          std::string_view absent = {});

// True when a value text is one the key's variable takes (a number of its type in its range).
using DataValueCheck = bool (*)(std::string_view text);

template <class Context>
struct DataKey {
    const char* key;
    // The text written; null: the writer leaves the key out.
    std::string (*write)(Context&);
    // Takes the text read; null: the key walk passes the key over (the program reads it itself).
    void (*read)(Context&, const std::string& text);
    const char* absent = "";
    // Null: any text (the key must still be there when it is read).
    DataValueCheck valid = nullptr;
};

// A key a file must hold, with the check of its value (null: any text).
struct DataKeyRule {
    const char* key;
    DataValueCheck valid = nullptr;
};

// What the check of a data file found; Whole() when nothing.
struct DataFileFaults {
    std::vector<std::string> missing;  // keys the file lacks
    std::vector<std::string> faults;   // one sentence each: a cut line, a bad value
    bool Whole() const { return missing.empty() && faults.empty(); }
    // Names the file and says that nothing was loaded, then the missing keys and the faults.
    std::string Text(const std::filesystem::path& file) const;
};

// The checks of the file as a whole: it can be read, it is not empty, it holds a [DATA] section
// (unless `dataSection` is false: a file of a form without one) and its last line ends with a
// line end (a file cut inside a line has none).
void CheckDataFileWhole(const std::filesystem::path& file, DataFileFaults& faults,
                        bool dataSection = true);
// Every rule's key must be in [DATA] with a value its check takes.
void CheckDataKeyRules(const std::filesystem::path& file, std::span<const DataKeyRule> rules,
                       DataFileFaults& faults);
// CheckDataFileWhole, then (a file that could be read) CheckDataKeyRules.
DataFileFaults CheckDataFile(const std::filesystem::path& file, std::span<const DataKeyRule> rules,
                             bool dataSection = true);
// The rules of the rows a load reads (those with a read function), but the `optional` keys
// (keys files of earlier versions may lack: their absent text stands in).
template <class Context>
std::vector<DataKeyRule> DataKeyRules(std::span<const DataKey<Context>> keys,
                                      std::span<const std::string_view> optional = {}) {
    std::vector<DataKeyRule> rules;
    for (const DataKey<Context>& key : keys) {
        const bool mayLack =
            std::find(optional.begin(), optional.end(), std::string_view(key.key)) !=
            optional.end();
        if (key.read != nullptr && !mayLack) {
            rules.push_back({key.key, key.valid});
        }
    }
    return rules;
}

template <class Context>
void WriteDataKeys(const std::filesystem::path& file, std::span<const DataKey<Context>> keys,
                   Context& context) {
    for (const DataKey<Context>& key : keys) {
        if (key.write != nullptr) {
            WriteDataValue(file, key.key, key.write(context));
        }
    }
}

// What ReadDataValue gives for an absent key when asked for this text: no value of a data file
// holds a control character.
inline constexpr char kAbsentDataValue[] = "\x01";

// A key the file lacks reads as the row's absent text, or, without one, is passed over: its
// value stays as it was (a missing number is never read as 0).
template <class Context>
void ReadDataKeys(const std::filesystem::path& file, std::span<const DataKey<Context>> keys,
                  Context& context) {
    for (const DataKey<Context>& key : keys) {
        if (key.read == nullptr) {
            continue;
        }
        const std::string text = ReadDataValue(file, key.key, kAbsentDataValue);
        if (text != kAbsentDataValue) {
            key.read(context, text);
        } else if (key.absent[0] != '\0') {
            key.read(context, key.absent);
        }
    }
}

// Value checks: a whole integer (blanks around it allowed) within [low, high]; a real number
// ("nan" and "inf" are numbers a device may hold); anything.
bool IntegerValueIn(std::string_view text, long long low, long long high);
template <class T>
bool IntegerValue(std::string_view text) {
    return IntegerValueIn(text, static_cast<long long>(std::numeric_limits<T>::min()),
                          static_cast<long long>(std::numeric_limits<T>::max()));
}
bool RealNumberValue(std::string_view text);
// A list of `count` three-digit numbers 0..255 without separators ("%03d" each).
bool ThreeDigitListValue(std::string_view text, std::size_t count);

// Value texts as the writers format them.
std::string QuotedValue(std::string_view text);  // "text"
std::string RealValue(double value);             // "%f"
std::string RealValue1(double value);            // "%.1f"
std::string ThreeDigitList(std::span<const std::uint8_t> bytes);  // "%03d" each, no separator

// Numbers from value texts as the C library reads them: leading blanks, an optional sign, the
// leading digits ("12abc" is 12, "abc" is 0); a value beyond the range saturates.
long DataLong(std::string_view text);
int DataInt(std::string_view text);
double DataReal(std::string_view text);  // atof
// Numbers in fields of the given widths as scanf's "%Nd" reads them one after the other (blanks
// before a number are skipped); the reading stops at the first field without a number, and the
// fields not read are `missing` (a short value gives a defined filler, never what a buffer held).
std::vector<int> FieldNumbers(std::string_view text, std::span<const int> widths, int missing = 0);
std::vector<int> ThreeDigitNumbers(std::string_view text, std::size_t count, int missing = 0);

}  // namespace kv::appkit
