/*
 * Turns frames and log entries into readable text. DescribeFrame sums up a decoded frame in words,
 * and FormatLogLine joins the time, the direction, the raw bytes in hex and the entry's note into
 * one line.
 */
#include "kv/hartsim/FrameLog.h"

#include <cstdio>
#include <ctime>

#include "kv/hartsim/Frame.h"
#include "kv/hartsim/UniversalCommands.h"

namespace kv::hartsim {

namespace {

constexpr std::size_t kStatusBytes = 2;  // response code and device status lead a reply's data

// With no default case, a compiler can warn when FrameType gains a value; the last return covers
// values outside the enum.
const char* TypeName(FrameType type) {
    switch (type) {
        case FrameType::Burst:
            return "BACK";
        case FrameType::Request:
            return "STX";
        case FrameType::Reply:
            return "ACK";
    }
    return "?";
}

// Masks the first byte of a long address, so its master and burst bits do not show up as part of
// the address; DescribeFrame prints those separately.
std::string AddressText(const Frame& frame) {
    char text[32];
    if (!frame.longAddress) {
        std::snprintf(text, sizeof text, "poll=%u", unsigned{frame.PollingAddress()});
    } else if (frame.IsBroadcast()) {
        std::snprintf(text, sizeof text, "broadcast");
    } else {
        std::snprintf(text, sizeof text, "addr=%02X:%02X:%02X%02X%02X",
                      static_cast<unsigned>(frame.address[0] & kLongAddressFirstMask), unsigned{frame.address[1]},
                      unsigned{frame.address[2]}, unsigned{frame.address[3]},
                      unsigned{frame.address[4]});
    }
    return text;
}

std::string TimeOfDay(std::chrono::system_clock::time_point t) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(t);
    // localtime_r fills this local struct, where localtime would use a buffer shared between
    // threads.
    std::tm parts{};
    localtime_r(&seconds, &parts);
    // What is left after the whole seconds. A time such as 09:05:07.042 takes 12 characters and
    // the terminating zero, which fit the buffer below.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        t - std::chrono::system_clock::from_time_t(seconds))
                        .count();
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", parts.tm_hour, parts.tm_min,
                  parts.tm_sec, static_cast<int>(ms));
    return text;
}

}  // namespace

std::string HexBytes(const std::vector<std::uint8_t>& bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 3);
    for (const std::uint8_t b : bytes) {
        // Puts the blank before every byte but the first, so none trails: 0x0A and 0xFF give 0A
        // FF.
        if (!text.empty()) {
            text.push_back(' ');
        }
        text.push_back(kDigits[b >> 4]);
        text.push_back(kDigits[b & 0x0F]);
    }
    return text;
}

// Gives text such as STX poll=0 primary cmd=200 count=0, with the command's name in brackets if it
// has one.
std::string DescribeFrame(const Frame& frame, bool checksumOk) {
    std::string text = TypeName(frame.type);
    text += ' ' + AddressText(frame);
    text += frame.PrimaryMaster() ? " primary" : " secondary";
    if ((frame.address[0] & kAddressBurstBit) != 0) {
        text += " burst";
    }
    text += " cmd=" + std::to_string(frame.command);
    if (const std::string name = UniversalCommandName(frame.command); !name.empty()) {
        text += " (" + name + ")";
    }
    text += " count=" + std::to_string(frame.data.size());
    // A request has no status bytes, and a damaged or short reply may carry fewer than two data
    // bytes, so the size is tested before they are read.
    if (frame.type != FrameType::Request && frame.data.size() >= kStatusBytes) {
        char status[32];
        std::snprintf(status, sizeof status, " rc=%u status=%02X", unsigned{frame.data[0]},
                      unsigned{frame.data[1]});
        text += status;
    }
    if (!checksumOk) {
        text += " BAD CHECKSUM";
    }
    return text;
}

// Gives, for example, 09:05:07.042 RX 0A FF | note; without a note the bar is left out as well.
std::string FormatLogLine(const FrameLogEntry& entry) {
    std::string line = TimeOfDay(entry.wallTime);
    line += entry.direction == Direction::Received ? " RX " : " TX ";
    line += HexBytes(entry.bytes);
    if (!entry.note.empty()) {
        line += " | " + entry.note;
    }
    return line;
}

}  // namespace kv::hartsim
