/*
 * Keeps one 16-bit mark for each command number and answers from it whether that command counts as
 * a broadcast command; each refill of the table has to mark the always-marked commands again.
 */
#include "line/LineAddressing.h"

namespace kv::hartio {

LineAddressing::LineAddressing() {
    broadcastMarks.fill(kDefaultMark);
    for (int command : kAlwaysMarked) {
        broadcastMarks[command] = kBroadcastMark;
    }
}

bool LineAddressing::IsBroadcastCmd(int command) const {
    return command >= 0 && command < kCommandCount && broadcastMarks[command] == kBroadcastMark;
}

void LineAddressing::EnableBroadcastForAll(std::int32_t enable) {
    // Just the low 16 bits become the mark: 1 marks all commands, 0x10000 none but the
    // always-marked.
    broadcastMarks.fill(static_cast<std::uint16_t>(enable & 0xFFFF));
    for (int command : kAlwaysMarked) {
        broadcastMarks[command] = kBroadcastMark;
    }
}

void LineAddressing::MarkBroadcastCommands(std::span<const std::uint16_t> commands) {
    for (std::uint16_t command : commands) {
        if (command < kCommandCount) {
            broadcastMarks[command] = kBroadcastMark;
        }
    }
}

}  // namespace kv::hartio
