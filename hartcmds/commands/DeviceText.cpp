/*
 * Forwards text conversion and 6-bit packing to the platform routines, turning the signed counts
 * used here into the unsigned ones they take.
 */
#include "commands/DeviceText.h"

#include <span>

#include "kv/platform/DeviceText.h"

// The library's names for the suite's one text routine (kv/platform/DeviceText.h).
namespace kv::hartcmds {

std::string Utf8ToLatin1(std::string_view utf8) {
    return kv::platform::Utf8ToLatin1(utf8);
}

std::string Latin1ToUtf8(std::string_view latin1) {
    return kv::platform::Latin1ToUtf8(latin1);
}

// A count of 0 or less needs no bytes; cast to size_t, -1 would ask for a huge size.
std::int32_t PackedAsciiBytes(std::int32_t n) {
    return n > 0 ? static_cast<std::int32_t>(
                       kv::platform::PackedAsciiSize(static_cast<std::size_t>(n)))
                 : 0;
}

std::vector<std::uint8_t> PackAscii(std::string_view latin1, std::int32_t n) {
    if (n <= 0) {
        return {};
    }
    return kv::platform::PackAscii(latin1, static_cast<std::size_t>(n));
}

std::string UnpackAscii(const std::uint8_t* bytes, std::int32_t n) {
    // The span needs a real pointer, and its length is worked out from n, so the caller must
    // supply that many bytes.
    if (bytes == nullptr || n <= 0) {
        return {};
    }
    const auto count = static_cast<std::size_t>(n);
    return kv::platform::UnpackAscii(std::span(bytes, kv::platform::PackedAsciiSize(count)), count);
}

}  // namespace kv::hartcmds
