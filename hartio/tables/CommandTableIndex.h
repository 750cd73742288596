#pragma once
// The index of one parsed table text: where the entry of each number starts and, for command
// tables, the type letter of the entry. Parsing stops at a version marker ("256:<version>;")
// whose version is above the device's, so the entries after it stay undefined for that device.
// A later entry of a number replaces an earlier one. The text is not copied: it must outlive the
// index (the built-in texts live as long as the program).

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kv::hartio {

class CommandTableIndex {
public:
    // Entry numbers 0..255 and the version marker 256.
    static constexpr int kMarkerNumber = 256;
    static constexpr int kNoType = -1;

    // Receives the text of a bad table ("Bad command table at index %d").
    using Report = std::function<void(const std::string& message)>;

    CommandTableIndex() { Reset(); }

    // 1 = parsed (also when stopped at a version marker); 0 = empty text or a bad entry (reported;
    // the entries before it stay indexed).
    [[nodiscard]] int ParseCommandTable(std::string_view text, int deviceVersion,
                                        const Report& report);
    // The same for a parameter table, whose entries carry no type letter.
    [[nodiscard]] int ParseParameterTable(std::string_view text, int deviceVersion,
                                          const Report& report);

    std::string_view Text() const { return m_text; }
    // Where the entry of the number starts; none when no entry defines it.
    std::optional<std::size_t> Offset(int number) const;
    // 0 read, 1 write, 2 P, or kNoType (no letter, or no entry).
    int Type(int number) const;

private:
    int Parse(std::string_view text, int deviceVersion, bool typeLetters, const Report& report);
    void Reset();

    std::string_view m_text;
    std::array<int, kMarkerNumber + 1> m_offsets{};
    std::array<int, kMarkerNumber + 1> m_types{};
};

}  // namespace kv::hartio
