#pragma once
// INI profile files with the semantics of the Windows profile functions, which every settings
// file, application table and older device data file of the suite is read and written with.
//
// Reading: section and key names compare without regard to ASCII case and with their
// surrounding blanks ignored; the first section of a name and the first key of a name in it
// count. A value loses its surrounding blanks and then one pair of matching quotes ('...' or
// "..."). Lines end in LF or CRLF; lines before the first section, lines starting with ';',
// lines without '=' and any other text that is not INI are skipped, so a section can be read
// from a file that holds other matter. A missing or unreadable file reads as defaults.
//
// A relative file name (a bare "KVSettings.ini") is taken from the Windows folder, as Windows
// does (see ProfileFilePath).
//
// Writing rewrites only the line that changes: every other line, comment, blank line and line
// end stays byte for byte. A new key goes after the last key of its section, a new section at
// the end of the file; new lines end as the file's first line does (LF for a new file). The new
// file is written beside the old one and renamed over it, so a crash leaves either the old or
// the new file, never half of one. Writers within this process are serialised by one lock;
// writers in other processes are not (as with Windows, the last writer of a key wins).
//
// All functions may be called from any thread.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace kv::platform {

// The file a profile function works on: an absolute name as is, a relative one below
// WindowsFolder().
std::filesystem::path ProfileFilePath(const std::filesystem::path& fileName);

// Replaces the whole content of `path` (taken as given, relative to the working folder) the way
// the profile writers do: a temporary file beside it, flushed to disk, renamed over it; a
// symbolic link stays one and its target gets the content; the permission bits stay. False
// (errno set) when it could not: the old file is then as it was and no temporary file is left.
bool ReplaceFileContent(const std::filesystem::path& path, std::string_view content);

// The value of the key, or defaultValue (without its trailing blanks) when the file, section or
// key is missing.
std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue,
                                    const std::filesystem::path& fileName);

// As above into buffer: copies at most size - 1 bytes, never splitting a UTF-8 character, adds
// the terminating zero and returns the count copied (without the zero). A null buffer or a size
// of 0 copies nothing and returns 0.
std::uint32_t GetPrivateProfileString(std::string_view section, std::string_view key,
                                      std::string_view defaultValue, char* buffer,
                                      std::uint32_t size, const std::filesystem::path& fileName);

// defaultValue when the key is missing or empty; otherwise an optional sign and the leading
// decimal digits of the value ("12abc" is 12, "abc" is 0, "-7" is -7). A value beyond the int
// range gives INT_MAX or INT_MIN.
int GetPrivateProfileInt(std::string_view section, std::string_view key, int defaultValue,
                         const std::filesystem::path& fileName);

// Sets key = value in section, creating the file, the section and the key as needed. A null value
// deletes the key; a null key deletes the section with all its lines. Deleting what is not there
// succeeds. False (errno set) when the section is null or empty or contains ']', the key is empty
// or contains '=' or starts with '[' or ';', any text contains a line break (each would change
// the file's structure), or the file cannot be read or written; the file is then unchanged.
[[nodiscard]] bool WritePrivateProfileString(const char* section, const char* key,
                                             const char* value,
                                             const std::filesystem::path& fileName);

}  // namespace kv::platform
