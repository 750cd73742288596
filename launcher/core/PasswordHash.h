#pragma once
// The strong password hash of the login user file: a salted yescrypt hash (the system's
// crypt(3)), stored as the password-hash field of a record. The file's format reserves '.' as
// its end mark, so the hash's '.' characters are stored as '-' (which crypt never writes); a
// strong field starts with '$', which a 14-bit hash field never does. Any thread.

#include <optional>
#include <string>
#include <string_view>

namespace kv::launcher {

// A strong field is at most this long; the reader takes password-hash fields up to it.
inline constexpr std::size_t kMaxStrongHashField = 128;

// The field for `password` with a fresh random salt, or nothing when the system cannot hash.
std::optional<std::string> StrongPasswordField(std::string_view password);
bool IsStrongPasswordField(std::string_view field);
// Whether `password` hashes to the stored strong field (false for any other field).
bool StrongPasswordMatches(std::string_view field, std::string_view password);

}  // namespace kv::launcher
