#pragma once
// For the Configure page's tests against the adapter model: the requests that reached the line
// as command numbers, where two requests of one command with different data count apart (the
// table and burst writes send one command per block or message) and a frame the server sent
// again counts once; and every frame of a command, repeats included.

#include <algorithm>
#include <vector>

#include "PallasLineFixture.h"

namespace kv::pallas::test {

class ConfigureLineTest : public PallasLineTest {
protected:
    static constexpr double kRealSpeed = 1.0;
    void StartDevice(PallasVariant variant, bool offline) { Start(variant, offline); }
    // For the adapter's exchanges that the server tries once (Apply's event writes, the
    // sub-device scan): no retry of the server covers a reply that comes too late there, and a
    // lost reply ends a write early or costs the scan a poll more. On the suite's fast clock a
    // reply has a fifth of its time-outs in real time (200 ms to start, 30 ms from its first byte
    // to its last at 19200 baud), which a loaded machine can take from the line's thread; at real
    // speed it has all of it.
    void RunTheLineAtRealSpeed() { m_clock.SetFactor(kRealSpeed); }
    std::vector<int> Commands() {
        std::vector<int> commands;
        for (const WireRequest& r : WireByData()) {
            commands.push_back(r.command);
        }
        return commands;
    }
    std::size_t FramesOf(int command) {
        const auto frames = Frames();
        return static_cast<std::size_t>(
            std::count_if(frames.begin(), frames.end(), [command](const auto& frame) {
                return DecodeRequest(frame).command == command;
            }));
    }
};

}  // namespace kv::pallas::test
