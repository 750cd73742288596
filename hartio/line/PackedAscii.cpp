#include "line/PackedAscii.h"

#include "kv/platform/DeviceText.h"

// The server's names for the suite's one text routine (kv/platform/DeviceText.h).
namespace kv::hartio {

std::vector<std::uint8_t> PackAscii(std::string_view text, std::size_t characters) {
    return kv::platform::PackAscii(kv::platform::Utf8ToLatin1(text), characters);
}

std::string UnpackAscii(std::span<const std::uint8_t> packed, std::size_t characters) {
    return kv::platform::UnpackAscii(packed, characters);
}

std::string ToLatin1(std::string_view utf8) {
    return kv::platform::Utf8ToLatin1(utf8);
}

}  // namespace kv::hartio
