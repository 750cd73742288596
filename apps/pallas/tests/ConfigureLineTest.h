#pragma once
// For the Configure page's tests against the adapter model: the requests that reached the line
// as command numbers, where two requests of one command with different data count apart (the
// table and burst writes send one command per block or message) and a frame the server sent
// again counts once.

#include <algorithm>
#include <mutex>
#include <vector>

#include "PallasLineFixture.h"

namespace kv::pallas::test {

class ConfigureLineTest : public AdapterLineTest {
protected:
    std::vector<int> Commands() {
        std::lock_guard guard(m_wireMutex);
        std::vector<int> commands;
        for (std::size_t i = 0; i < m_frames.size(); ++i) {
            if (i > 0 && m_frames[i - 1] == m_frames[i]) {
                continue;
            }
            commands.push_back(DecodeRequest(m_frames[i]).command);
        }
        return commands;
    }
    // Every request frame of `command`, repeats included.
    std::size_t FramesOf(int command) {
        std::lock_guard guard(m_wireMutex);
        return static_cast<std::size_t>(
            std::count_if(m_frames.begin(), m_frames.end(), [command](const auto& frame) {
                return DecodeRequest(frame).command == command;
            }));
    }
};

}  // namespace kv::pallas::test
