#pragma once
// For the tests of Orlent JVP's measuring tasks: a data buffer the test fills (a step of 6 s or a
// signature of 100 points or more), a device whose 216 brings the tuned values and a result code, a
// step request, and a runner row left running by a task set that does nothing of its own (the end
// of the tuning is called on it directly); the texts a positioner signature's row shows and the
// points it takes on the simulated valve.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "MapSetupDevice.h"
#include "diagnostics/DiagCurveSet.h"
#include "setup/BoundProcedureTasks.h"
#include "setup/Jvp1Recordings.h"
#include "setup/SetupRunner.h"

namespace kv::jvp::test {

// The buffer as the device left it, from block 0 on; blocks in `missing` are not answered.
class TestBuffer {
public:
    void PutWord(std::size_t byte, int value) {
        memory.at(byte) = static_cast<std::uint8_t>((value >> 8) & 0xFF);
        memory.at(byte + 1) = static_cast<std::uint8_t>(value & 0xFF);
    }
    // A step from raw 1000 (its start) to 2000 (its end), its samples 10 counts apart.
    void PutStep() {
        PutWord(0, 1000);
        PutWord(2, 2000);
        for (std::size_t k = 0; k < 200; ++k) {
            PutWord(4 + 2 * k, 1000 + 10 * static_cast<int>(k));
        }
    }
    // Slope 0.01 psi, offset 0, 2 x `points` values: position n x 160 counts, pressure 600 +
    // `offset` + 12 n counts.
    void PutSignature(int offsetCounts, std::size_t points = 100) {
        const auto slope = std::bit_cast<std::uint32_t>(0.01F);
        PutWord(0, static_cast<int>(slope >> 16));
        PutWord(2, static_cast<int>(slope & 0xFFFF));
        PutWord(4, 0);
        PutWord(6, 0);
        PutWord(8, static_cast<int>(2 * points));
        for (std::size_t n = 0; n < points; ++n) {
            PutWord(10 + 4 * n, static_cast<int>(n) * 160);
            PutWord(12 + 4 * n, 600 + offsetCounts + static_cast<int>(n) * 12);
        }
    }
    DataBlockRead Reader() {
        return [this](int block) -> std::optional<DataBlock> {
            ++reads;
            if (kDataBlockBytes * static_cast<std::size_t>(block + 1) > memory.size()) {
                return std::nullopt;
            }
            if (missing.count(block) != 0) {
                return std::nullopt;
            }
            DataBlock data{};
            std::memcpy(data.data(), memory.data() + kDataBlockBytes * block, data.size());
            return data;
        };
    }
    std::vector<std::uint8_t> memory = std::vector<std::uint8_t>(4096);
    std::set<int> missing;
    int reads = 0;
};

// 216 brings the tuned values, the dead zone and the result code in "Damping"; 173 keeps the
// "Damping" it carried when it is taken (`status173` 1).
class TuningDevice final : public kv::appkit::test::MapSetupDevice {
public:
    TuningDevice() {
        values = {{"P", 2500},    {"I", 500},  {"D", 20},     {"PAdj", 1500},
                  {"PosComp", 4}, {"Beta", 1}, {"Damping", 7}};
    }
    int resultCode = 0;
    bool answers216 = true;
    int status173 = 1;
    double deadZone = 0.25;
    double written173 = -1;

protected:
    int Answer(int command) override {
        if (command == 216 && answers216) {
            values["P"] = 3100;
            values["I"] = 640;
            values["PAdj"] = 1800;
            values["Beta"] = 2;
            values["Damping"] = resultCode;
            deadZone = 0.5;
        }
        if (command == 173) {
            if (status173 == 1) {
                written173 = values["Damping"];
            }
            return status173;
        }
        return command == 216 && !answers216 ? -3 : 1;
    }
};

// The runner's row of the tuning, left running.
class HeldTask final : public kv::appkit::SetupTaskSet {
public:
    void StartTask(kv::appkit::SetupRunner&, int, int) override {}
    Poll PollDevice() override { return Poll::Busy; }
    bool ReadResultStatus() override { return true; }
    void EvaluateResult(kv::appkit::SetupRunner&, int, int) override {}
    bool FinishesAtStart(int) const override { return false; }
    void AbortProcedure(kv::appkit::SetupRunner&, int) override {}
};

// A step test as the JVP's Diagnostics page asks for it: one step from 30 to 70 % of 6 s.
inline kv::appkit::ProcedureRequest JvpStepRequest() {
    kv::appkit::ProcedureRequest r;
    r.stepTest = true;
    r.startValue = 30.0;
    r.endValue = 70.0;
    r.stepDuration = 6;
    r.stepOrPoints = 0.0;
    r.roundTrip = false;
    return r;
}

// An extended signature as the JVP's Diagnostics page asks for it: from 20 to 80 % at `speed`.
inline kv::appkit::ProcedureRequest JvpExtendedRequest(double speed) {
    kv::appkit::ProcedureRequest r;
    r.extendedSignature = true;
    r.startValue = 20.0;
    r.endValue = 80.0;
    r.stepOrPoints = speed;
    return r;
}

// The percent of a ramp's progress text ("Running - %3.0f%% complete"); -1 for another text.
inline int RampPercent(const std::string& text) {
    int percent = -1;
    char tail[16] = {};
    if (std::sscanf(text.c_str(), "Running - %3d%% %15s", &percent, tail) != 2 ||
        std::string(tail) != "complete") {
        return -1;
    }
    return percent;
}

// The texts of a positioner signature's row in order: "Running", then its progress from 0 %
// counting up to 50 % at the turn and on to (nearly) 100 % at the end, then "Finished".
inline void ExpectRampTexts(const std::vector<std::string>& texts) {
    ASSERT_GE(texts.size(), 4U);
    EXPECT_EQ(texts.front(), "Running");
    EXPECT_EQ(texts[1], "Running -   0% complete");
    EXPECT_EQ(texts.back(), "Finished");
    int last = 0;
    bool half = false;
    for (std::size_t i = 1; i + 1 < texts.size(); ++i) {
        const int percent = RampPercent(texts[i]);
        ASSERT_GE(percent, last) << texts[i];
        half = half || percent == 50;
        last = percent;
    }
    EXPECT_TRUE(half);
    EXPECT_GE(last, 95);
    EXPECT_LE(last, 100);
}

// Where the simulated valve stands at `milliamps` (air to open, linear over 4..20 mA).
inline double ValvePercent(double milliamps) {
    return (milliamps - 4.0) / 16.0 * 100.0;
}

// The points of a positioner signature from 12.0 to 12.5 mA with three points each way on the
// simulated valve: each at its signal and holding where the valve stood there, a little behind
// the ramp (a position read at the point before would be 0.25 mA = 1.6 % off).
inline void ExpectRampPointsOnTheValve(const kv::appkit::DiagCurveSet& curves) {
    ASSERT_EQ(curves.A1.size(), 3U);
    ASSERT_EQ(curves.A3.size(), 3U);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(curves.A1[i], 12.0 + 0.25 * static_cast<double>(i), 0.03);
        EXPECT_NEAR(curves.A3[i], 12.5 - 0.25 * static_cast<double>(i), 0.03);
        EXPECT_NEAR(curves.A2[i], ValvePercent(curves.A1[i]), 1.0);
        EXPECT_NEAR(curves.A4[i], ValvePercent(curves.A3[i]), 1.0);
    }
    EXPECT_LT(curves.A2.front(), curves.A2.back());
    EXPECT_GT(curves.A4.front(), curves.A4.back());
}

// A runner with the tuning's row started (running) over `held`.
inline void StartTuningRow(kv::appkit::SetupRunner& runner) {
    runner.AddTask("AutoTune", 5);
    runner.Start();
    runner.OnTimer();
}

}  // namespace kv::jvp::test
