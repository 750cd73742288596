/*
 * Checks logins against a text of user records, builds such a text and replaces the file on disk.
 * The records end at a '.' mark, followed by the TextHash14 value of everything through the mark,
 * so a changed record needs a new check value. Login verifies that value, finds the record and, if
 * its password hash is of the old 14-bit kind, splices in a strong one. The offsets in UserMatch
 * link the search to the splice and hold only for the exact text that was searched.
 */
#include "core/UserFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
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
        // The cast to an unsigned byte stops sign extension: the byte E9 as a negative char would
        // print as FFFFFFE9, and the three-byte buffer would keep just "FF".
        std::snprintf(pair, sizeof pair, "%02X",
                      static_cast<unsigned>(static_cast<std::uint8_t>(c)));
        hex += pair;
    }
    return hex;
}

}  // namespace

// Nothing means the file could not be opened. An empty file gives an empty text, which has no end
// mark, so a login reports it as damaged and not as missing.
std::optional<std::string> ReadUserFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    // Everything the format reads comes before the check value; a larger file is read only as
    // far as a user file can reach.
    std::string text(kMaxUserFileSize, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // Reading a file shorter than the buffer sets the stream's fail bit, which is expected here;
    // gcount tells how much arrived, and the cut removes the zero filling.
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
    // A mark with no number after it counts as damage. The hash covers the mark itself, the same
    // span that MakeUserFileText and StrengthenedText hash.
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

// A wrong password or an unreadable level does not end the search, so with two records of the same
// name the later one can still match. The reader moves forward through a record, so the fields
// must be read in the order name, hash, level.
std::optional<UserMatch> FindUser(std::string_view text, std::string_view userName,
                                  std::string_view password) {
    CUserFileReader reader(text);
    while (reader.NextRecord()) {
        const std::optional<std::string> name = reader.ReadUserName();
        if (!name || *name != userName) {
            continue;
        }
        // Taken between the two reads, this is the offset of the hash's first character. For a
        // hash "123" at offset 10 the next read leaves the position at 14, past the comma, and
        // hashEnd becomes 13, one past the last digit.
        const std::size_t hashBegin = reader.Position();
        const std::optional<std::string> hash = reader.ReadPasswordHash();
        if (!hash || !PasswordMatches(*hash, password)) {
            continue;
        }
        // The field ends before the ',' that ended it.
        const std::size_t hashEnd = reader.Position() - 1;
        if (const std::optional<std::uint8_t> level = reader.ReadLevel()) {
            return UserMatch{*level, !IsStrongPasswordField(*hash), hashBegin, hashEnd};
        }
    }
    return std::nullopt;
}

std::optional<std::uint8_t> FindUserLevel(std::string_view text, std::string_view userName,
                                          std::string_view password) {
    const std::optional<UserMatch> match = FindUser(text, userName, password);
    return match ? std::optional<std::uint8_t>(match->level) : std::nullopt;
}

// Needs no password: it counts the records whose hash field is a number and not a strong hash,
// whoever they belong to.
std::size_t CountOldRecords(std::string_view text) {
    std::size_t count = 0;
    CUserFileReader reader(text);
    while (reader.NextRecord()) {
        const std::optional<std::string> name = reader.ReadUserName();
        const std::optional<std::string> hash = reader.ReadPasswordHash();
        if (name && hash && !hash->empty() && !IsStrongPasswordField(*hash) &&
            DecimalLow16(*hash)) {
            ++count;
        }
    }
    return count;
}

// Replaces one hash field and the check value and keeps every other byte. `match` must come from
// FindUser on this same `text`.
std::optional<std::string> StrengthenedText(std::string_view text, const UserMatch& match,
                                            std::string_view password) {
    const std::size_t mark = text.find(kEndMark);
    if (mark == std::string_view::npos || match.hashBegin > match.hashEnd ||
        match.hashEnd > mark) {
        // Offsets out of order or beyond the mark would make the length computed below wrap
        // around, so they are refused.
        return std::nullopt;
    }
    const std::optional<std::string> strong = StrongPasswordField(password);
    if (!strong) {
        return std::nullopt;
    }
    std::string body(text.substr(0, match.hashBegin));
    body += *strong;
    // Copies from the comma after the old hash through the mark. In "41,123,5;." the hash spans 3
    // to 6 and the mark is at 9, so four characters, ",5;.", follow the new hash.
    body += text.substr(match.hashEnd, mark + 1 - match.hashEnd);
    // The check value is the decimal number after the mark (leading blanks kept); what follows
    // it stays as it was.
    std::string_view after = text.substr(mark + 1);
    // With nothing but blanks after the mark the search returns npos; min turns that into the
    // length, so the substr calls below stay in range.
    const std::size_t blanks = std::min(after.find_first_not_of(" \t\r\n"), after.size());
    std::size_t number = blanks;
    if (number < after.size() && (after[number] == '-' || after[number] == '+')) {
        ++number;
    }
    while (number < after.size() && after[number] >= '0' && after[number] <= '9') {
        ++number;
    }
    std::string result = body;
    result += after.substr(0, blanks);
    // Hashed only now that `body` holds the new field and the mark. After " 1234\r\n" the blank
    // and the line end survive and only 1234 changes.
    result += std::to_string(TextHash14(body));
    result += after.substr(number);
    return result;
}

// Never writes: an old hash is accepted but stays in the file, unlike in Login. The check value is
// tested before any record is searched.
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

namespace {

// write may take only part of the text, so the loop goes on from `done`. A signal just repeats the
// call, and a result of 0 counts as failure so that the loop cannot spin forever.
bool WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    // Flushed before the caller renames the file, so that the new name does not come to stand for
    // data still waiting to be written.
    return ::fsync(fd) == 0;
}

constexpr unsigned kOwnerOnly = S_IRUSR | S_IWUSR;
constexpr unsigned kModeBits = 07777;

}  // namespace

// The new text is completed beside the target and then renamed over it, so a reader opens either
// the old file or the whole new one. On failure `error` is set and the target keeps its old
// content.
bool WriteUserFile(const std::filesystem::path& file, const std::string& text, unsigned mode,
                   std::string& error) {
    std::error_code ec;
    if (file.has_parent_path()) {
        std::filesystem::create_directories(file.parent_path(), ec);
    }
    const std::filesystem::path temporary = file.string() + ".new";
    // A leftover from an interrupted run would make the O_EXCL open below fail.
    std::filesystem::remove(temporary, ec);
    // Created for the owner alone, so no other user can open it at any moment; then given its
    // mode (the umask cannot change that).
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kOwnerOnly);
    if (fd < 0) {
        error = "cannot create " + temporary.string() + ": " + std::strerror(errno);
        return false;
    }
    // Login passes a raw st_mode, which also holds the file type; the mask reduces 0100644 to
    // 0644.
    const bool written = ::fchmod(fd, static_cast<mode_t>(mode & kModeBits)) == 0 &&
                         WriteAll(fd, text);
    // Saved at once, because close may change errno.
    const int writeError = errno;
    ::close(fd);
    if (!written) {
        error = "cannot write " + temporary.string() + ": " + std::strerror(writeError);
        std::filesystem::remove(temporary, ec);
        return false;
    }
    std::filesystem::rename(temporary, file, ec);
    if (ec) {
        // The message is built before the clean-up, which overwrites `ec`.
        error = "cannot replace " + file.string() + ": " + ec.message();
        std::filesystem::remove(temporary, ec);
        return false;
    }
    return true;
}

// The upgrade is an extra: once the user has matched, a failure to strengthen or write still
// returns Accepted, with `upgraded` not set here.
LoginOutcome Login(const std::filesystem::path& file, std::string_view userName,
                   std::string_view password) {
    struct stat before {};
    const bool known = ::stat(file.c_str(), &before) == 0;
    const std::optional<std::string> text = ReadUserFile(file);
    if (!text) {
        return {LoginResult::FileMissing};
    }
    if (!UserFileTextIntact(*text)) {
        return {LoginResult::FileDamaged};
    }
    const std::optional<UserMatch> match = FindUser(*text, userName, password);
    if (!match) {
        return {LoginResult::NoSuchUser};
    }
    LoginOutcome outcome{LoginResult::Accepted, match->level};
    outcome.oldRecords = CountOldRecords(*text);
    // Only a whole file of this user's is rewritten: another user's file would change hands.
    if (!match->oldHash || !known || before.st_uid != ::geteuid() ||
        static_cast<std::uintmax_t>(before.st_size) != text->size()) {
        // The size test also catches a file longer than ReadUserFile takes in; writing back the
        // shortened text would lose its tail.
        return outcome;
    }
    const std::optional<std::string> strong = StrengthenedText(*text, *match, password);
    // The file may have been rewritten since it was read (the user file tool): then it stays.
    if (!strong || ReadUserFile(file) != text) {
        return outcome;
    }
    std::string error;
    if (WriteUserFile(file, *strong, before.st_mode, error)) {
        outcome.upgraded = true;
        // Counted again from the written text, where this record's field now starts with '$' and
        // no longer counts.
        outcome.oldRecords = CountOldRecords(*strong);
    }
    return outcome;
}

std::string OldRecordsText(std::size_t count) {
    const std::string records =
        count == 1 ? "1 user record" : std::to_string(count) + " user records";
    return "The user file still holds " + records +
           " with the old, weak password hash. Each remains in the file until its user logs in "
           "once; that login rewrites it with the strong hash (orlent-users writes a whole new "
           "file).";
}

// All or nothing: the first user with a bad name or a password that cannot be hashed returns an
// empty text and the reason.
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
        // Hex digits keep the scrambled name free of the ',', ';' and '.' that structure the file.
        text += HexOf(ScrambleUserName(user.name)) + "," + *hash + "," +
                std::to_string(user.level) + ";\r\n";
    }
    // Must come before the hash, which includes it. No field written above contains a '.', so a
    // search for the first one finds this mark.
    text += kEndMark;
    text += std::to_string(TextHash14(text)) + "\r\n";
    return {text, {}};
}

}  // namespace kv::launcher
