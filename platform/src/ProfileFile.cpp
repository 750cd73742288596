/*
 * Reads and edits INI text files one key at a time. Nothing is cached: a read loads the file,
 * splits it into lines and looks for the first matching section, then the first matching key in
 * it. A write loads the same lines, changes as few as it can and puts the joined text back through
 * a temporary file and a rename, so comments, blank lines and line ends outside the change
 * survive. Key writes run under one mutex; reads take no lock and rely on the rename to see either
 * the old file or the new one.
 */
#include "kv/platform/ProfileFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "kv/platform/Paths.h"

namespace kv::platform {

namespace {

// '\r' counts as a blank so that a last line ending in a lone CR reads like the others.
constexpr std::string_view kBlanks = " \t\r\v\f";
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
// Set with fchmod, so the umask does not reduce it.
constexpr mode_t kNewFileMode = 0644;
// Read into a buffer on the stack: every lookup of a key reads the whole file, and a zeroed 64 KB
// vector per read was most of what a data file's load cost.
constexpr std::size_t kReadChunk = 16 * 1024;

// Serialises the read-modify-write of profile files in this process, so that two threads
// writing keys of one file do not lose each other's change.
std::mutex g_writeMutex;

// Keeping the end with each line lets a file with mixed line ends be written back byte for byte
// where nothing changed.
struct Line {
    std::string text;  // without its line end
    std::string end;   // "\r\n", "\n", or "" for a last line without one
};
using Lines = std::vector<Line>;

// The parts appended in order into one string. Used instead of a literal + std::string, which
// GCC 12 at -O3 inlines into a front insert that it reports as an overlapping copy.
std::string Joined(std::initializer_list<std::string_view> parts) {
    std::size_t size = 0;
    for (const std::string_view part : parts) {
        size += part.size();
    }
    std::string joined;
    joined.reserve(size);
    for (const std::string_view part : parts) {
        joined.append(part);
    }
    return joined;
}

enum class LineKind { Other, Section, Key };

// The views point into the parsed text, so a result is valid only until that line is changed or
// erased.
struct ParsedLine {
    LineKind kind = LineKind::Other;
    std::string_view name;
    std::string_view value;
};

// The result is a view into text, empty when there is nothing but blanks. For "  ab " first is 2
// and the last non-blank is at 3, which gives a length of 2.
std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

std::string_view TrimEnd(std::string_view text) {
    const auto last = text.find_last_not_of(kBlanks);
    return last == std::string_view::npos ? std::string_view{} : text.substr(0, last + 1);
}

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Only ASCII letters are folded: "Port" equals "PORT", but an accented letter matches only its
// exact bytes.
bool NamesEqual(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return LowerAscii(x) == LowerAscii(y);
           });
}

// JoinLines turns the result back into the same bytes. "a\nb" gives {"a", "\n"} and {"b", ""}; a
// final newline adds no empty line after it.
Lines SplitLines(std::string_view content) {
    Lines lines;
    while (!content.empty()) {
        const auto newline = content.find('\n');
        if (newline == std::string_view::npos) {
            lines.push_back({std::string(content), ""});
            break;
        }
        std::string_view text = content.substr(0, newline);
        // A CR belongs to the line end only directly before the LF; elsewhere it stays in the
        // text.
        const bool crlf = !text.empty() && text.back() == '\r';
        if (crlf) {
            text.remove_suffix(1);
        }
        lines.push_back({std::string(text), std::string(crlf ? "\r\n" : "\n")});
        content.remove_prefix(newline + 1);
    }
    return lines;
}

std::string JoinLines(const Lines& lines) {
    std::string content;
    for (const Line& line : lines) {
        content += line.text;
        content += line.end;
    }
    return content;
}

// The text of line i as INI syntax sees it (without a UTF-8 byte order mark at the start).
std::string_view SyntaxText(const Lines& lines, std::size_t i) {
    std::string_view text = lines[i].text;
    if (i == 0 && text.starts_with(kUtf8Bom)) {
        text.remove_prefix(kUtf8Bom.size());
    }
    return text;
}

// Blank lines, lines starting with ';' and lines without '=' come back as Other. A ';' further on
// starts no comment: "a=1 ; x" has the value "1 ; x".
ParsedLine ParseLine(std::string_view text) {
    const std::string_view trimmed = Trim(text);
    if (trimmed.empty() || trimmed[0] == ';') {
        return {};
    }
    if (trimmed[0] == '[') {
        // Text after the first ']' is ignored, so "[Main] x" names the section Main. Without a ']'
        // the line goes on to the key test, and "[a=b" is a key named "[a".
        const auto close = trimmed.find(']');
        if (close != std::string_view::npos) {
            return {LineKind::Section, Trim(trimmed.substr(1, close - 1)), {}};
        }
    }
    // The first '=' splits the line: "a = b=c" gives the name "a" and the value "b=c".
    const auto equals = trimmed.find('=');
    if (equals == std::string_view::npos) {
        return {};
    }
    return {LineKind::Key, Trim(trimmed.substr(0, equals)), Trim(trimmed.substr(equals + 1))};
}

ParsedLine ParseAt(const Lines& lines, std::size_t i) {
    return ParseLine(SyntaxText(lines, i));
}

// Returns the first match or npos. If a section name occurs twice, lookups and key changes see
// only the first one.
std::size_t FindSection(const Lines& lines, std::string_view name) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const ParsedLine parsed = ParseAt(lines, i);
        if (parsed.kind == LineKind::Section && NamesEqual(parsed.name, name)) {
            return i;
        }
    }
    return std::string::npos;
}

// One past the last line of the section whose header is at `header`.
std::size_t SectionEnd(const Lines& lines, std::size_t header) {
    std::size_t i = header + 1;
    while (i < lines.size() && ParseAt(lines, i).kind != LineKind::Section) {
        ++i;
    }
    return i;
}

// The search stops at the next header, so a key of the same name in a later section is not found.
// Among duplicates the first wins.
std::size_t FindKey(const Lines& lines, std::size_t header, std::string_view key) {
    const std::size_t end = SectionEnd(lines, header);
    for (std::size_t i = header + 1; i < end; ++i) {
        const ParsedLine parsed = ParseAt(lines, i);
        if (parsed.kind == LineKind::Key && NamesEqual(parsed.name, key)) {
            return i;
        }
    }
    return std::string::npos;
}

// Takes off one matching pair, which lets a value keep blanks at its ends. The size test keeps a
// lone quote character from counting as both ends.
std::string_view StripQuotes(std::string_view value) {
    if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0]) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

// Missing is kept apart from Failed so that a write can start a new file but does not replace one
// it could not read.
enum class ReadResult { Read, Missing, Failed };

ReadResult ReadWholeFile(const std::filesystem::path& path, std::string& content) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    }
    content.clear();
    std::array<char, kReadChunk> chunk;  // not zeroed: read() fills what is used
    ssize_t got = 0;
    // An interrupted read() gives -1 with EINTR and goes round again without appending; 0 means
    // the end of the file.
    while ((got = ::read(fd, chunk.data(), chunk.size())) != 0) {
        if (got < 0 && errno != EINTR) {
            const int error = errno;
            ::close(fd);
            errno = error;
            return ReadResult::Failed;
        }
        if (got > 0) {
            content.append(chunk.data(), static_cast<std::size_t>(got));
        }
    }
    ::close(fd);
    return ReadResult::Read;
}

// write() may take only part of the data, so the rest is sent again until nothing is left.
bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t written = ::write(fd, data.data(), data.size());
        if (written < 0 && errno != EINTR) {
            return false;
        }
        if (written > 0) {
            data.remove_prefix(static_cast<std::size_t>(written));
        }
    }
    return true;
}

// Makes a finished rename survive a power loss; a failure here loses nothing already written.
void SyncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Writes the whole content to a temporary file in the target's folder and renames it over the
// target, keeping the target's permission bits.
bool WriteAtomically(const std::filesystem::path& path, std::string_view content) {
    struct stat info {};
    const mode_t mode = ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : kNewFileMode;
    // rename() works only within one file system, hence the target's own folder. mkostemp
    // overwrites the six X characters in this string, which then holds the real name.
    std::string temporary =
        (path.parent_path() / Joined({".", path.filename().string(), ".XXXXXX"})).string();
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // mkostemp creates the file with mode 0600, so the bits must be set here. The fsync comes
    // before the rename, as otherwise a power loss could leave the target's name on incomplete
    // data.
    bool ok = WriteAll(fd, content) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    // close() stands first so that the descriptor is released even when an earlier step failed.
    ok = ::close(fd) == 0 && ok;
    if (ok && ::rename(temporary.c_str(), path.c_str()) == 0) {
        SyncFolder(path.parent_path());
        return true;
    }
    // errno is carried over the unlink(), which can change it.
    const int error = errno;
    ::unlink(temporary.c_str());
    errno = error;
    return false;
}

// The file to rewrite: a symbolic link stays a link, and its target gets the new content.
std::filesystem::path WriteTarget(const std::filesystem::path& path) {
    std::error_code error;
    if (std::filesystem::is_symlink(path, error)) {
        auto target = std::filesystem::canonical(path, error);
        if (!error) {
            return target;
        }
    }
    return path;
}

// New lines take the first line end found, so a CRLF file stays CRLF.
std::string LineEndOf(const Lines& lines) {
    for (const Line& line : lines) {
        if (!line.end.empty()) {
            return line.end;
        }
    }
    return "\n";
}

// An index equal to lines.size() appends. A last line without an end gets one first, or "x=1" and
// a new "y=2" would run together as "x=1y=2".
void InsertLine(Lines& lines, std::size_t at, std::string text, const std::string& end) {
    if (at > 0 && lines[at - 1].end.empty()) {
        lines[at - 1].end = end;
    }
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), Line{std::move(text), end});
}

// Replaces the value of an existing key line, keeping what stands before the value.
void ReplaceValue(Line& line, std::string_view value) {
    // The line must have parsed as a key, so it has an '='. With "Port = 80" equals is 5 and
    // valueStart is 7, and the value 443 gives "Port = 443". Trailing blanks and quotes go with
    // the old value.
    const auto equals = line.text.find('=');
    auto valueStart = line.text.find_first_not_of(kBlanks, equals + 1);
    if (valueStart == std::string::npos) {
        valueStart = equals + 1;
    }
    line.text.replace(valueStart, std::string::npos, value);
}

void SetValue(Lines& lines, std::string_view section, std::string_view key,
              std::string_view value) {
    const std::string end = LineEndOf(lines);
    const std::string keyLine = std::string(key) + "=" + std::string(value);
    const std::size_t header = FindSection(lines, section);
    if (header == std::string::npos) {
        InsertLine(lines, lines.size(), Joined({"[", section, "]"}), end);
        InsertLine(lines, lines.size(), keyLine, end);
        return;
    }
    if (const std::size_t at = FindKey(lines, header, key); at != std::string::npos) {
        ReplaceValue(lines[at], value);
        return;
    }
    // The new key goes behind the section's last key, or directly under the header if there is
    // none. For the lines [A], x=1, an empty line and [B], after is 1 and the key lands at index
    // 2, above the empty line.
    std::size_t after = header;
    const std::size_t sectionEnd = SectionEnd(lines, header);
    for (std::size_t i = header + 1; i < sectionEnd; ++i) {
        if (ParseAt(lines, i).kind == LineKind::Key) {
            after = i;
        }
    }
    InsertLine(lines, after + 1, keyLine, end);
}

bool DeleteKey(Lines& lines, std::string_view section, std::string_view key) {
    const std::size_t header = FindSection(lines, section);
    if (header == std::string::npos) {
        return false;
    }
    bool deleted = false;
    // Each erase shifts the later lines, so the search starts afresh. Duplicates go too, or the
    // next one would show up as the key's value.
    for (std::size_t at = FindKey(lines, header, key); at != std::string::npos;
         at = FindKey(lines, header, key)) {
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(at));
        deleted = true;
    }
    return deleted;
}

// Unlike a key change, this removes every section of that name, with the comments and blank lines
// up to the next header.
bool DeleteSection(Lines& lines, std::string_view section) {
    bool deleted = false;
    for (std::size_t header = FindSection(lines, section); header != std::string::npos;
         header = FindSection(lines, section)) {
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(header),
                    lines.begin() + static_cast<std::ptrdiff_t>(SectionEnd(lines, header)));
        deleted = true;
    }
    return deleted;
}

bool HasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != text.npos;
}

// A ']' would end the header early: "a]b" would read back as "a". Line breaks are looked for in
// the untrimmed text, so even a trailing CR, which Trim drops, is refused.
bool IsWritableSection(const char* section) {
    if (section == nullptr) {
        return false;
    }
    const std::string_view name = Trim(section);
    return !name.empty() && name.find(']') == name.npos && !HasLineBreak(section);
}

// The key must not be null. A leading ';' or '[' would read back as a comment or a header, and an
// '=' would split the name.
bool IsWritableKey(const char* key) {
    const std::string_view name = Trim(key);
    return !name.empty() && name[0] != '[' && name[0] != ';' && name.find('=') == name.npos &&
           !HasLineBreak(key);
}

// Applies one change; false when the file needs no rewrite.
bool ApplyChange(Lines& lines, const char* section, const char* key, const char* value) {
    // A null key removes the whole section, whatever value holds; a null value removes the key. An
    // empty string is not null and stores an empty value.
    if (key == nullptr) {
        return DeleteSection(lines, Trim(section));
    }
    if (value == nullptr) {
        return DeleteKey(lines, Trim(section), Trim(key));
    }
    // The value is stored untrimmed, but reading trims it, so blanks at its ends survive only
    // inside quotes.
    SetValue(lines, Trim(section), Trim(key), value);
    return true;
}

// An unreadable file gives nullopt just like an absent section or key, while a key with nothing
// after its '=' gives an empty string.
std::optional<std::string> FindValue(std::string_view section, std::string_view key,
                                     const std::filesystem::path& fileName) {
    std::string content;
    if (ReadWholeFile(ProfileFilePath(fileName), content) != ReadResult::Read) {
        return std::nullopt;
    }
    const Lines lines = SplitLines(content);
    const std::size_t header = FindSection(lines, Trim(section));
    if (header == std::string::npos) {
        return std::nullopt;
    }
    const std::size_t at = FindKey(lines, header, Trim(key));
    if (at == std::string::npos) {
        return std::nullopt;
    }
    // Copied, because the view points into lines, which ends with this function.
    return std::string(StripQuotes(ParseAt(lines, at).value));
}

bool IsUtf8Continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

// A relative name is taken from WindowsFolder(), not from the current directory.
std::filesystem::path ProfileFilePath(const std::filesystem::path& fileName) {
    return fileName.is_absolute() ? fileName : WindowsFolder() / fileName;
}

std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue,
                                    const std::filesystem::path& fileName) {
    if (auto value = FindValue(section, key, fileName)) {
        return std::move(*value);
    }
    // The default loses its trailing blanks but keeps leading blanks and quotes, unlike a value
    // from the file.
    return std::string(TrimEnd(defaultValue));
}

std::uint32_t GetPrivateProfileString(std::string_view section, std::string_view key,
                                      std::string_view defaultValue, char* buffer,
                                      std::uint32_t size, const std::filesystem::path& fileName) {
    if (buffer == nullptr || size == 0) {
        return 0;
    }
    const std::string value = GetPrivateProfileString(section, key, defaultValue, fileName);
    std::size_t count = std::min<std::size_t>(value.size(), size - 1);
    // A cut must not split a UTF-8 character. With size 5 and the bytes 61 62 63 C3 A9, count
    // starts at 4; value[4] is a continuation byte, so count drops to 3 and "abc" is returned.
    if (count < value.size()) {
        while (count > 0 && IsUtf8Continuation(value[count])) {
            --count;
        }
    }
    std::memcpy(buffer, value.data(), count);
    buffer[count] = '\0';
    return static_cast<std::uint32_t>(count);
}

int GetPrivateProfileInt(std::string_view section, std::string_view key, int defaultValue,
                         const std::filesystem::path& fileName) {
    const auto value = FindValue(section, key, fileName);
    // An empty value counts as absent, whereas text without leading digits gives 0.
    if (!value || value->empty()) {
        return defaultValue;
    }
    std::string_view text = *value;
    const bool negative = text[0] == '-';
    if (text[0] == '-' || text[0] == '+') {
        text.remove_prefix(1);
    }
    // One more than INT_MAX so that INT_MIN itself reads exactly.
    constexpr std::int64_t kLimit = std::int64_t{INT_MAX} + 1;
    std::int64_t magnitude = 0;
    // Reading stops at the first non-digit, so "12abc" is 12. The cap at each step keeps magnitude
    // from overflowing, however many digits follow.
    for (std::size_t i = 0; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        magnitude = std::min(magnitude * 10 + (text[i] - '0'), kLimit);
    }
    return static_cast<int>(
        std::clamp<std::int64_t>(negative ? -magnitude : magnitude, INT_MIN, INT_MAX));
}

bool WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const std::filesystem::path& fileName) {
    if (!IsWritableSection(section) || (key != nullptr && !IsWritableKey(key)) ||
        (value != nullptr && HasLineBreak(value))) {
        errno = EINVAL;
        return false;
    }
    const std::filesystem::path path = WriteTarget(ProfileFilePath(fileName));
    std::lock_guard lock(g_writeMutex);
    std::string content;
    const ReadResult read = ReadWholeFile(path, content);
    // Going on after a failed read would replace the file with just the new key. A missing file
    // passes with empty content and is created.
    if (read == ReadResult::Failed) {
        return false;
    }
    Lines lines = SplitLines(content);
    // Deleting what is not there counts as success and writes nothing.
    if (!ApplyChange(lines, section, key, value)) {
        return true;
    }
    // The folder of an absolute name must exist already, or the temporary file cannot be created.
    if (!fileName.is_absolute()) {
        std::error_code ignored;  // a failure shows when the file is written
        std::filesystem::create_directories(path.parent_path(), ignored);
    }
    return WriteAtomically(path, JoinLines(lines));
}

bool ReplaceFileContent(const std::filesystem::path& path, std::string_view content) {
    std::error_code error;
    // A bare file name has an empty parent_path(), which SyncFolder could not open.
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error) {
        errno = error.value();
        return false;
    }
    return WriteAtomically(WriteTarget(absolute), content);
}

}  // namespace kv::platform
