#pragma once
// For the Calibration Tools tests: the simulated 38900 in a chosen mode with its mode and
// factory options read into the variable map, and the data of the requests that reached the
// line, by command (a server's retry counted once).

#include <bit>
#include <limits>
#include <mutex>
#include <cstdint>
#include <vector>

#include "LevelLineFixture.h"
#include "kv/hartsim/SimDevice.h"

namespace kv::level38900::test {

class CalibrationLineTest : public LevelLineTest {
protected:
    // `secondOutput`: the transmitter has the secondary output signal.
    void StartCalibration(std::uint8_t mode, bool secondOutput) {
        kv::hartsim::Level38900Options options;
        options.secondOutput = secondOutput;
        ASSERT_NO_FATAL_FAILURE(StartLevel(options));
        m_line.EditDevice(0, [this, mode](kv::hartsim::SimDevice&) { m_level->SetModeLocally(mode); });
        CmdCtrlBlock block(true, 1, 0);
        CHartDevice* device = CHartDevice::GetInstance(true);
        device->SendHartCmd(249, &block, -1);
        device->SendHartCmd(129, &block, 248);
        ClearWire();
    }
    void SetWriteProtected(bool on) {
        m_line.EditDevice(0, [on](kv::hartsim::SimDevice& device) {
            device.State().writeProtected = on;
        });
    }
    // The data of every request of `command`, in order.
    std::vector<std::vector<std::uint8_t>> DataSent(int command) {
        std::lock_guard guard(m_wireMutex);
        std::vector<std::vector<std::uint8_t>> data;
        for (std::size_t i = 0; i < m_frames.size(); ++i) {
            if (m_wire[i].first == command && !RepeatsTheOneBefore(i)) {
                data.push_back(kv::pallas::test::RequestData(m_frames[i]));
            }
        }
        return data;
    }
    // The big-endian float at `offset` of a request's data (NaN when it is too short).
    static float FloatAt(const std::vector<std::uint8_t>& data, std::size_t offset) {
        if (data.size() < offset + 4) {
            return std::numeric_limits<float>::quiet_NaN();
        }
        std::uint32_t bits = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            bits = bits << 8 | data[offset + i];
        }
        return std::bit_cast<float>(bits);
    }
    // The float each request of `command` carried at `offset`.
    std::vector<float> FloatsSent(int command, std::size_t offset = 0) {
        std::vector<float> values;
        for (const auto& data : DataSent(command)) {
            values.push_back(FloatAt(data, offset));
        }
        return values;
    }
    bool OutputFixed() {
        bool fixed = false;
        m_line.EditDevice(0, [this, &fixed](kv::hartsim::SimDevice&) { fixed = m_level->OutputFixed(); });
        return fixed;
    }
};

}  // namespace kv::level38900::test
