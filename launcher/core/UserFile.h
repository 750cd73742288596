#pragma once
// The login user file "jvpxx.001": checking a login against it, and writing one (for the user
// file tool). The file's format is a fixed contract with the files already in use, and their
// records with a 14-bit password hash still log in; records written here carry a strong salted
// hash instead (core/PasswordHash.h). A login with an old record rewrites that record with the
// strong hash. Any thread, one caller at a time.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv::launcher {

inline constexpr const char* kUserFileName = "jvpxx.001";
// A user file is a few lines; no more than this is ever read of one.
inline constexpr std::uintmax_t kMaxUserFileSize = 1u << 20;
// A user name is at most 10 bytes: its scrambled form is 20 hexadecimal digits.
inline constexpr std::size_t kMaxUserNameBytes = 10;

// "<common application data>/Brokmar/Orlent/jvpxx.001".
std::filesystem::path UserFilePath();

enum class LoginResult {
    Accepted,     // level set
    FileMissing,  // the file cannot be read
    FileDamaged,  // the check value does not match the text
    NoSuchUser,   // no record with that name and password
};

struct LoginOutcome {
    LoginResult result = LoginResult::NoSuchUser;
    std::uint8_t level = 0;  // valid when accepted
    // Login only: the user's old record was rewritten with the strong hash.
    bool upgraded = false;
    // Login only, when accepted: the records with the old 14-bit hash the file still holds.
    std::size_t oldRecords = 0;
};

// Whether the text's check value matches: the decimal number after the first '.' equals
// TextHash14 of the text up to and including that '.'.
bool UserFileTextIntact(std::string_view text);
// The level of the first record with exactly this name whose password hash (14-bit or strong)
// matches the password.
std::optional<std::uint8_t> FindUserLevel(std::string_view text, std::string_view userName,
                                          std::string_view password);
// The file's text (at most kMaxUserFileSize bytes of it), or nothing when it cannot be read.
std::optional<std::string> ReadUserFile(const std::filesystem::path& file);
// Reads `file` and checks the login against it.
LoginOutcome CheckLogin(const std::filesystem::path& file, std::string_view userName,
                        std::string_view password);

// The first record with exactly this name whose password hash matches the password: its level,
// whether its hash is the old 14-bit one, and where its hash field stands in the text.
struct UserMatch {
    std::uint8_t level = 0;
    bool oldHash = false;
    std::size_t hashBegin = 0;
    std::size_t hashEnd = 0;
};
std::optional<UserMatch> FindUser(std::string_view text, std::string_view userName,
                                  std::string_view password);
// The records of the text whose password hash is the old 14-bit one.
std::size_t CountOldRecords(std::string_view text);
// The text with the matched record's hash field replaced by a strong hash of `password` and the
// check value made anew; everything else stays as it was. Nothing when the system cannot hash.
std::optional<std::string> StrengthenedText(std::string_view text, const UserMatch& match,
                                            std::string_view password);
// CheckLogin, and when it accepts an old record, that record rewritten with the strong hash:
// the file is replaced (through a temporary file, keeping its mode) only while it still holds
// the text the login read and belongs to this user; a file that cannot be rewritten still logs
// in. Tells how many old records remain.
LoginOutcome Login(const std::filesystem::path& file, std::string_view userName,
                   std::string_view password);

// What an administrator is told at login while the file holds `count` records with the old hash.
std::string OldRecordsText(std::size_t count);

// Writes `text` to a temporary file beside `file` with `mode` (the umask cannot change it) and
// renames it over `file`; false with a text in `error` when that fails (`file` is then as it
// was).
bool WriteUserFile(const std::filesystem::path& file, const std::string& text, unsigned mode,
                   std::string& error);

struct UserRecord {
    std::string name;
    std::string password;
    std::uint8_t level = 0;
};

// The text of a user file holding `users` in order, each with a strong password hash, and its
// check value; an error text instead when a name is empty or longer than kMaxUserNameBytes or
// a password cannot be hashed.
struct UserFileText {
    std::string text;
    std::string error;
};
UserFileText MakeUserFileText(const std::vector<UserRecord>& users);

}  // namespace kv::launcher
