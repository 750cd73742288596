#pragma once
// The boot loader's answer as it comes off the line: any lead-in, the start byte, a status byte
// and the answer bytes of the command. The IO thread asks CompleteLength whether the bytes
// received so far hold the whole answer; the requesting caller then parses what was kept.
// Stateless; every look is bounded by the bytes given.

#include <cstddef>
#include <cstdint>
#include <span>

#include "line/BootLoaderFrame.h"

namespace kv::hartio {

// nStatus values of the boot-loader methods.
struct BootLoaderStatus {
    static constexpr int kOk = 0;
    static constexpr int kShort = -1;    // too few bytes, no answer, data missing, mismatch
    static constexpr int kRefused = -2;  // the boot loader refused, or the wrong mode
    static constexpr int kNoStart = -3;  // no start byte in the reply
};

class BootLoaderReply {
public:
    // The status byte of a refusal ("b").
    static constexpr std::uint8_t kRefusedByte = 0x62;
    static constexpr std::size_t kMinLength = 5;

    struct Parsed {
        int status = BootLoaderStatus::kShort;
        // The first answer byte (right after the status byte) when status is kOk.
        std::size_t answerPosition = 0;
    };

    // The answer bytes that follow the status byte for a letter; R answers readLength bytes.
    static std::size_t AnswerLength(BootLoaderLetter letter, std::size_t readLength);
    // The length of the complete answer within received, 0 while it is incomplete: complete
    // once the start byte, the status byte and answerLength more bytes are in, or at once when
    // the status is a refusal. Whatever follows belongs to no request.
    static std::size_t CompleteLength(std::span<const std::uint8_t> received,
                                      std::size_t answerLength);
    static Parsed Parse(std::span<const std::uint8_t> reply);
};

}  // namespace kv::hartio
