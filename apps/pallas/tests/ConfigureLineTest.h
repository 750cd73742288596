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
    void StartDevice(PallasVariant variant, bool offline) { Start(variant, offline); }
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
