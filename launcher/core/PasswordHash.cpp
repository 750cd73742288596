#include "core/PasswordHash.h"

#include <crypt.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace kv::launcher {

namespace {

constexpr const char* kYescryptPrefix = "$y$";
constexpr char kStrongMark = '$';
constexpr char kFileEndMark = '.';
constexpr char kStoredDot = '-';

std::string Stored(std::string hash) {
    std::replace(hash.begin(), hash.end(), kFileEndMark, kStoredDot);
    return hash;
}

std::string Restored(std::string_view field) {
    std::string hash(field);
    std::replace(hash.begin(), hash.end(), kStoredDot, kFileEndMark);
    return hash;
}

// crypt's result for `password` under `setting` (a salt or a whole stored hash).
std::optional<std::string> Crypt(std::string_view password, const std::string& setting) {
    // A password with a zero byte would be cut there; refuse it instead of hashing less.
    if (password.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    const std::string text(password);
    auto data = std::make_unique<crypt_data>();
    const char* hash = crypt_r(text.c_str(), setting.c_str(), data.get());
    // crypt marks a failure with a result starting with '*'.
    if (hash == nullptr || hash[0] != kStrongMark) {
        return std::nullopt;
    }
    return std::string(hash);
}

}  // namespace

std::optional<std::string> StrongPasswordField(std::string_view password) {
    char salt[CRYPT_GENSALT_OUTPUT_SIZE];
    // Null random bytes: crypt takes them from the system's random source.
    if (crypt_gensalt_rn(kYescryptPrefix, 0, nullptr, 0, salt, sizeof salt) == nullptr) {
        return std::nullopt;
    }
    const std::optional<std::string> hash = Crypt(password, salt);
    if (!hash || hash->size() > kMaxStrongHashField) {
        return std::nullopt;
    }
    return Stored(*hash);
}

bool IsStrongPasswordField(std::string_view field) {
    return !field.empty() && field.front() == kStrongMark;
}

bool StrongPasswordMatches(std::string_view field, std::string_view password) {
    if (!IsStrongPasswordField(field)) {
        return false;
    }
    const std::string stored = Restored(field);
    const std::optional<std::string> hash = Crypt(password, stored);
    if (!hash || hash->size() != stored.size()) {
        return false;
    }
    // Compared in full, so the time taken tells nothing about where they differ.
    unsigned char difference = 0;
    for (std::size_t i = 0; i < stored.size(); ++i) {
        difference |= static_cast<unsigned char>((*hash)[i] ^ stored[i]);
    }
    return difference == 0;
}

}  // namespace kv::launcher
