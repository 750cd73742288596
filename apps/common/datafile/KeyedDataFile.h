#pragma once
// The [DATA] section of the older applications' device data files: one "key=value" line per
// value, read and written through the platform's profile functions. A program describes its
// values as a key table (DataKey rows); writing goes through the table in order and updates the
// keys of an existing file in place, reading looks each key up wherever it stands in the file.
// Values are read into a 200-character buffer (at most 199 characters) without their quotes;
// an absent key reads as the row's absent text (empty: numbers read 0).
//
// The table's functions take the program's context (the state a conversion depends on, such as
// the kind of file being read). UI thread, like the values they move.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kv::appkit {

inline constexpr std::size_t kDataValueBuffer = 200;
inline constexpr char kDataSectionKey[] = "DATA";

// A [DATA] key that could not be written; what() names the file.
class DataFileWriteError : public std::runtime_error {
public:
    explicit DataFileWriteError(const std::filesystem::path& file);
};

// Writes one [DATA] key; throws DataFileWriteError when the file refuses it.
void WriteDataValue(const std::filesystem::path& file, const char* key, const std::string& value);
// One [DATA] value, at most kDataValueBuffer - 1 characters, quotes removed.
std::string ReadDataValue(const std::filesystem::path& file, const char* key,
                          std::string_view absent = {});

template <class Context>
struct DataKey {
    const char* key;
    // The text written; null: the writer leaves the key out.
    std::string (*write)(Context&);
    // Takes the text read; null: the key walk passes the key over (the program reads it itself).
    void (*read)(Context&, const std::string& text);
    const char* absent = "";
};

template <class Context>
void WriteDataKeys(const std::filesystem::path& file, std::span<const DataKey<Context>> keys,
                   Context& context) {
    for (const DataKey<Context>& key : keys) {
        if (key.write != nullptr) {
            WriteDataValue(file, key.key, key.write(context));
        }
    }
}

template <class Context>
void ReadDataKeys(const std::filesystem::path& file, std::span<const DataKey<Context>> keys,
                  Context& context) {
    for (const DataKey<Context>& key : keys) {
        if (key.read != nullptr) {
            key.read(context, ReadDataValue(file, key.key, key.absent));
        }
    }
}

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
