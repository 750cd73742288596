#include "core/UserFile.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#include "core/CUserFileReader.h"
#include "core/DecimalText.h"
#include "core/PasswordHash.h"
#include "core/TextHash14.h"
#include "core/UserNameScrambler.h"
#include "kv/platform/Paths.h"

namespace kv::launcher {

namespace {

constexpr char kEndMark = '.';

std::string HexOf(std::string_view bytes) {
    std::string hex;
    char pair[3];
    for (const char c : bytes) {
        std::snprintf(pair, sizeof pair, "%02X",
                      static_cast<unsigned>(static_cast<std::uint8_t>(c)));
        hex += pair;
    }
    return hex;
}

}  // namespace

std::optional<std::string> ReadUserFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    // Everything the format reads comes before the check value; a larger file is read only as
    // far as a user file can reach.
    std::string text(kMaxUserFileSize, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}

std::filesystem::path UserFilePath() {
    return kv::platform::CommonAppDataFolder() / "Brokmar" / "Orlent" / kUserFileName;
}

bool UserFileTextIntact(std::string_view text) {
    const std::size_t mark = text.find(kEndMark);
    if (mark == std::string_view::npos) {
        return false;
    }
    const std::optional<int> check = LeadingDecimal(text.substr(mark + 1));
    return check && *check == TextHash14(text.substr(0, mark + 1));
}

namespace {

// A 14-bit hash field is compared as a signed 16-bit number, as it always was.
bool WeakPasswordMatches(std::string_view field, std::string_view password) {
    const std::optional<std::uint16_t> hash = DecimalLow16(field);
    return hash &&
           static_cast<std::int16_t>(*hash) == static_cast<std::int16_t>(TextHash14(password));
}

bool PasswordMatches(std::string_view field, std::string_view password) {
    return IsStrongPasswordField(field) ? StrongPasswordMatches(field, password)
                                        : WeakPasswordMatches(field, password);
}

}  // namespace

std::optional<std::uint8_t> FindUserLevel(std::string_view text, std::string_view userName,
                                          std::string_view password) {
    CUserFileReader reader(text);
    while (reader.NextRecord()) {
        const std::optional<std::string> name = reader.ReadUserName();
        if (!name || *name != userName) {
            continue;
        }
        const std::optional<std::string> hash = reader.ReadPasswordHash();
        if (!hash || !PasswordMatches(*hash, password)) {
            continue;
        }
        if (const std::optional<std::uint8_t> level = reader.ReadLevel()) {
            return level;
        }
    }
    return std::nullopt;
}

LoginOutcome CheckLogin(const std::filesystem::path& file, std::string_view userName,
                        std::string_view password) {
    const std::optional<std::string> text = ReadUserFile(file);
    if (!text) {
        return {LoginResult::FileMissing};
    }
    if (!UserFileTextIntact(*text)) {
        return {LoginResult::FileDamaged};
    }
    if (const std::optional<std::uint8_t> level = FindUserLevel(*text, userName, password)) {
        return {LoginResult::Accepted, *level};
    }
    return {LoginResult::NoSuchUser};
}

UserFileText MakeUserFileText(const std::vector<UserRecord>& users) {
    std::string text;
    for (const UserRecord& user : users) {
        if (user.name.empty() || user.name.size() > kMaxUserNameBytes) {
            return {{},
                    "user name \"" + user.name + "\" must have 1 to " +
                        std::to_string(kMaxUserNameBytes) + " characters"};
        }
        const std::optional<std::string> hash = StrongPasswordField(user.password);
        if (!hash) {
            return {{}, "the password of \"" + user.name + "\" cannot be hashed"};
        }
        text += HexOf(ScrambleUserName(user.name)) + "," + *hash + "," +
                std::to_string(user.level) + ";\r\n";
    }
    text += kEndMark;
    text += std::to_string(TextHash14(text)) + "\r\n";
    return {text, {}};
}

}  // namespace kv::launcher
