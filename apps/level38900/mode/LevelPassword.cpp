/*
 * Turns a typed password into the 16-digit hexadecimal text the program keeps, and that text into
 * the two 32-bit numbers of the device variable. DevicePasswordTextOf splits the entry into groups
 * of at most eight digits, pads them and puts the second group first; DevicePasswordValues undoes
 * that swap. WriteDevicePasswordElements takes the text from the shared LevelState, so it has to
 * be set there beforehand.
 */
#include "mode/LevelPassword.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "maintenance/DeviceValues.h"
#include "monitor/LevelValues.h"

namespace kv::level38900 {

namespace level_password {

constexpr std::size_t kPasswordGroup = 8;
constexpr int kPasswordHexBase = 16;

std::string Substring(const std::string& text, std::size_t start, std::size_t count) {
    // substr throws when the start lies past the end; a short text gives an empty piece instead.
    return start < text.size() ? text.substr(start, count) : std::string();
}

std::string PadPasswordGroup(const std::string& piece) {
    // "1A2" becomes "000001A2". The min keeps the unsigned subtraction from wrapping on a longer
    // piece.
    return std::string(kPasswordGroup - std::min(piece.size(), kPasswordGroup), '0') + piece;
}

// One 8-digit half of the stored password; 0 when it is not hexadecimal.
std::uint32_t PasswordHalf(const std::string& text, std::size_t start) {
    const std::string half = Substring(text, start, kPasswordGroup);
    // all_of is true for an empty range, hence the separate test. The digit check also refuses
    // signs, blanks and "0x", which strtoul would accept.
    if (half.empty() || !std::all_of(half.begin(), half.end(),
                                     [](unsigned char c) { return std::isxdigit(c) != 0; })) {
        return 0;
    }
    return static_cast<std::uint32_t>(std::strtoul(half.c_str(), nullptr, kPasswordHexBase));
}

}  // namespace level_password

using namespace level_password;

std::vector<std::string> SplitText(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    if (text.empty()) {
        return pieces;
    }
    std::size_t found = text.find(separator);
    // Without a separator the text is cut by length: "12345678ABCD" gives "12345678" and "ABCD",
    // and anything after 16 characters is dropped.
    if (found == std::string::npos) {
        pieces.push_back(Substring(text, 0, kPasswordGroup));
        pieces.push_back(Substring(text, kPasswordGroup, kPasswordGroup));
    } else {
        std::size_t start = 0;
        bool first = true;
        while (found != std::string::npos) {
            // An overlong first group is split as well: "1234567890 AB" gives "12345678", "90" and
            // "AB".
            if (first && found > kPasswordGroup) {
                pieces.push_back(text.substr(0, kPasswordGroup));
                start = kPasswordGroup;
            }
            pieces.push_back(text.substr(start, std::min(found - start, kPasswordGroup)));
            // Two separators in a row produce an empty piece between them.
            start = found + 1;
            first = false;
            found = text.find(separator, start);
        }
        pieces.push_back(Substring(text, start, kPasswordGroup));
    }
    // A nonempty text always ends with one extra empty piece, so callers must not take the size as
    // the number of groups.
    pieces.emplace_back();
    return pieces;
}

std::string DevicePasswordTextOf(const std::string& entry) {
    std::string upper = entry;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    const std::vector<std::string> pieces = SplitText(upper, ' ');
    const std::string first = !pieces.empty() ? pieces[0] : std::string();
    const std::string second = pieces.size() > 1 ? pieces[1] : std::string();
    // "1a2 b3" gives "000000B3000001A2"; an empty entry gives 16 zeros. Pieces after the second
    // are ignored.
    return (PadPasswordGroup(second) + PadPasswordGroup(first)).substr(0, 2 * kPasswordGroup);
}

std::pair<std::uint32_t, std::uint32_t> DevicePasswordValues(const std::string& passwordText) {
    // The first number comes from the back half: "000000B3000001A2" gives 0x1A2, then 0xB3.
    return {PasswordHalf(passwordText, kPasswordGroup), PasswordHalf(passwordText, 0)};
}

std::pair<std::string, std::string> DevicePasswordElements(const std::string& passwordText) {
    const auto [first, second] = DevicePasswordValues(passwordText);
    // Lower case without leading zeros, so 0x1A2 becomes "1a2" and zero becomes "0".
    return {kv::hartcmds::StringPrintf("%x", first), kv::hartcmds::StringPrintf("%x", second)};
}

void WriteDevicePasswordElements() {
    CKvHartVariable* password = kv::pallas::DeviceValue("Device Password");
    if (password == nullptr) {
        return;
    }
    // Stored as numbers: the variable reads a text as decimal, so the hexadecimal element
    // texts would give another password.
    auto [first, second] = DevicePasswordValues(LevelState().devicePasswordText);
    // Element 0 takes the group typed first, and the variable is marked initialized once both are
    // stored.
    password->SetValueAt(first, 0);
    password->SetValueAt(second, 1);
    password->SetInitialized(true);
}

}  // namespace kv::level38900
