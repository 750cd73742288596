/*
 * Locates the pieces of a boot-loader answer by offset: both CompleteLength and Parse look for the
 * first start byte and take the byte after it as the status. AnswerLength supplies the count that
 * CompleteLength needs, since the reply itself carries none. No state is kept, so each call scans
 * from the beginning of the bytes it is given.
 */
#include "line/BootLoaderReply.h"

#include <algorithm>

namespace kv::hartio {

namespace {

constexpr std::size_t kIdentityLength = 2;  // manufacturer id, device type
constexpr std::size_t kModeLength = 1;

// The position of the first start byte, or received.size() when none came.
std::size_t FindStart(std::span<const std::uint8_t> received) {
    const auto it = std::find(received.begin(), received.end(), BootLoaderFrame::kStart);
    return static_cast<std::size_t>(it - received.begin());
}

}  // namespace

std::size_t BootLoaderReply::AnswerLength(BootLoaderLetter letter, std::size_t readLength) {
    switch (letter) {
        case BootLoaderLetter::Device:
        case BootLoaderLetter::Identify:
            return kIdentityLength;
        case BootLoaderLetter::Mode:
            return kModeLength;
        case BootLoaderLetter::Read:
            return readLength;
        case BootLoaderLetter::Out:
        case BootLoaderLetter::Program:
            // No answer bytes follow the status for these two, so CompleteLength is satisfied by
            // the status byte itself.
            break;
    }
    return 0;
}

std::size_t BootLoaderReply::CompleteLength(std::span<const std::uint8_t> received,
                                            std::size_t answerLength) {
    const std::size_t start = FindStart(received);
    const std::size_t status = start + 1;
    // Also catches a missing start byte, as start then equals received.size().
    if (status >= received.size()) {
        return 0;
    }
    if (received[status] == kRefusedByte) {
        return status + 1;
    }
    // Cannot wrap, because status is below received.size() here.
    const std::size_t available = received.size() - status - 1;
    return available >= answerLength ? status + 1 + answerLength : 0;
}

BootLoaderReply::Parsed BootLoaderReply::Parse(std::span<const std::uint8_t> reply) {
    if (reply.size() < kMinLength) {
        return {BootLoaderStatus::kShort, 0};
    }
    const std::size_t start = FindStart(reply);
    if (start >= reply.size()) {
        return {BootLoaderStatus::kNoStart, 0};
    }
    const std::size_t status = start + 1;
    if (status >= reply.size()) {
        // The start byte came last: the status never did.
        return {BootLoaderStatus::kShort, 0};
    }
    if (reply[status] == kRefusedByte) {
        return {BootLoaderStatus::kRefused, 0};
    }
    // Parse does not count the answer bytes; answerPosition may equal reply.size().
    return {BootLoaderStatus::kOk, status + 1};
}

}  // namespace kv::hartio
