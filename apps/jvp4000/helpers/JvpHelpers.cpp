#include "helpers/JvpHelpers.h"

#include <cctype>
#include <string>

#include "cmdline/LaunchParameters.h"
#include "helpers/PaddedText.h"

namespace kv::jvp4000 {

namespace {

constexpr int kModemShift = 3;
constexpr int kMuxShift = 6;
// The multiplexer types that report the revision in the byte's upper two bits.
constexpr int kHighRevisionMuxTypes[] = {3, 5};

}  // namespace

int DisplayedHardwareRevision(std::uint8_t hwRevByte, std::int32_t connectionState, int muxType) {
    bool revisionHigh = false;
    if (connectionState == kv::devframework::ConnMux) {
        for (const int type : kHighRevisionMuxTypes) {
            revisionHigh = revisionHigh || type == muxType;
        }
    }
    return hwRevByte >> (revisionHigh ? kMuxShift : kModemShift);
}

void CopyUpperPadded(std::string_view text, std::span<char> field) {
    std::string upper(text);
    for (char& c : upper) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    kv::devframework::CopyPaddedText(upper, field);
}

}  // namespace kv::jvp4000
