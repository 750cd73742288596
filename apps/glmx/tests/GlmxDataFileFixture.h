#pragma once
// For the device data file's tests: a fixed set of the program's values that a sample file
// holds, a file chooser that answers from a queue and records what it was asked, and a file
// written from text.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "QueuedChooser.h"
#include "datafile/BoundDataKeys.h"
#include "datafile/GlmxDataKeys.h"
#include "startup/GlmxGlobals.h"

namespace kv::glmx::test {

inline void SetText(const char* name, const std::string& text) {
    kv::appkit::PutBoundFieldText(GlmxBoundSlot(name), text);
}

// The values of a GLMX with the controller: every key of the file has its own value, bytes
// above 127 and negative counts among them, and the counts agree with the derived controller
// values as a load computes them. Floats have six decimals or fewer, so "%f" keeps them whole.
inline void SetFixedValues() {
    Glmx().parameters.Clear();
    SetText("Tag", "TANK 1");
    SetText("Descriptor", "TANK 1 LEVEL");
    std::uint8_t* date = BoundBytes("Date");
    date[0] = 14;
    date[1] = 12;
    date[2] = 126;
    SetText("Message", "GLMX IN TANK FARM NORTH");
    SetBound<std::uint32_t>("AssyNumber", 123456);
    SetBound<std::uint8_t>("MfgID", kGlmxMfgId);
    SetBound<std::uint8_t>("DeviceType", kGlmxDeviceType);
    SetBound<std::uint32_t>("DeviceID", 0x006401);
    SetBound<std::uint8_t>("HWRev", 5);
    SetBound<std::uint8_t>("SWRev", 3);
    SetBound<std::uint8_t>("TXRev", 1);
    SetBound<std::uint8_t>("CmdRev", 5);
    SetBound<std::uint8_t>("PollingAddress", 2);
    SetBound<std::uint8_t>("LevUnits", 47);
    SetBound("Level", 7.25f);
    SetBound("Sig", 12.5f);
    SetBound("SigPercent", 53.125f);
    SetBound<std::uint8_t>("TempUnits3", 32);
    SetBound("TempCircuit", 30.5f);
    SetBound("TempExternal", -20.25f);
    SetBound<std::uint8_t>("SPUnits3", 47);
    SetBound<std::uint8_t>("SPUnits", 57);
    SetBound("SP", 6.5f);
    SetBound("UpperLevel", 14.0f);
    SetBound("Lowerlevel", 0.5f);
    SetBound("UpperSignal", 20.0f);
    SetBound("LowerSignal", 4.0f);
    SetBound("Damping", 1.5f);
    SetBound("FixedSignal", 8.0f);
    SetBound("AlarmSignal", 3.6f);
    SetBound("LowerAlarm", 1.0f);
    SetBound("UpperAlarm", 13.0f);
    SetBound<std::int16_t>("LevTime1", 50);
    SetBound<std::int16_t>("LevTime2", -1);
    SetBound("SGCal", 1.0f);
    SetBound("SGLowerCal", 0.8f);
    SetBound("SGUpperCal", 1.02f);
    SetBound("SGSer", 0.998f);
    SetBound<std::uint8_t>("ConfigFlag1", 0x11);
    SetBound<std::uint8_t>("ConfigFlag2", 200);
    SetBound<std::uint8_t>("ConfigFlag3", 0x20);  // 50 Hz
    const std::uint8_t configData[] = {2, 1, 0, 3, 4, 5, 6};
    for (int i = 0; i < 7; ++i) {
        SetBound<std::uint8_t>("ConfigData" + std::to_string(i + 1), configData[i]);
    }
    SetBound<std::uint8_t>("Language", 1);
    SetBound<std::uint8_t>("LCFlags", 33);
    SetBound<std::uint8_t>("DispVolUnits", 113);
    SetBound("DispVol", 100.0f);
    SetBound<std::uint8_t>("DispWtUnits", 63);
    SetBound("DispWt", 3.5f);
    SetBound<std::uint8_t>("DispHtUnits", 47);
    SetBound("DispHt", 14.0f);
    SetBound("DispDiam", 3.0f);
    SetBound<std::int16_t>("TimeFull", 120);
    SetBound<std::int16_t>("TimeEmpty", 30);
    SetBound("LevelMax", 13.5f);
    SetBound<std::int16_t>("TimeWorking", 4000);
    SetBound<std::uint8_t>("SensorUnits", 47);
    SetBound("SensorLLim", -1.0f);
    SetBound("SensorULim", 15.0f);
    SetBound("SensorSpan", 16.0f);
    SetBound("ZeroShift", 0.5f);
    SetBound("ReducedSpan", 99.5f);
    SetBound<std::int16_t>("PCount", 4);
    SetBound("SPInitial", 7.0f);
    SetBound("LSP", 0.25f);
    SetBound("USP", 13.75f);
    SetBound<std::int16_t>("Td", 3);
    SetBound<std::int16_t>("Kd", 2);
    SetBound<std::int16_t>("Beta", 80);
    SetBound("LSPLimit", 1.0f);
    SetBound("USPLimit", 13.0f);
    SetBound("LAlarm", 2.0f);
    SetBound("UAlarm", 12.0f);
    SetBound("RatioGain", 1.25f);
    SetBound("RatioBias", -0.5f);
    SetBound("SmartSm", 0.5f);
    SetBound<std::int32_t>("SmartSmDB", 100);
    SetBound<std::int16_t>("ValCount", 10);
    SetBound<std::int32_t>("LowerLevCal", 948560);
    SetBound<std::int32_t>("UpperLevCal", 1148560);
    GlmxDerivedValues& d = Glmx().derived;
    d.CtrlP = 1.15f;
    d.CtrlI = 5.5f;
    d.OutputRate = 2.5f;
    d.ResetBias = 12.5f;
    d.CtrlDZ = 0.25f;
    // As a load computes them: trunc(x + 0.5); the rate with 0.12 s (50 Hz) and PCount 4.
    SetBound<std::int16_t>("Kp", 115);
    SetBound<std::int16_t>("Ti", 55);
    SetBound<std::int16_t>("OutRateLimit", 197);
    SetBound<std::int16_t>("ManualResetBias", 2048);
    SetBound<std::int16_t>("DeadBand", 41);
}

// Every bound variable's bytes, by name.
inline std::vector<std::pair<std::string, std::vector<std::uint8_t>>> BoundSnapshot() {
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> all;
    for (const kv::devframework::BoundParameter& binding : Glmx().parameters.Bindings()) {
        const auto* bytes = static_cast<const std::uint8_t*>(binding.address);
        all.emplace_back(binding.name, std::vector<std::uint8_t>(bytes, bytes + binding.size));
    }
    return all;
}

using kv::appkit::test::QueuedChooser;
using kv::appkit::test::ReadTextFile;
using kv::appkit::test::WriteTextFile;

}  // namespace kv::glmx::test
