/*
 * Brings the program's bound variables and derived values into one known state and copies the
 * bound part out for comparison. SetFixedValues writes the raw variables by name, then runs the
 * read commands' conversions over them. The unique-id conversion comes first because it sets the
 * hardware revision, which the PID conversion needs before it can turn the dead zone into percent.
 * BoundSnapshot covers only the bound bytes, so a test has to compare derived values itself. The
 * state is the shared one behind Jvp1() and stays filled until something clears it.
 */
#pragma once
// For the device data file's tests: a fixed set of the program's values that the sample file
// holds, a file chooser that answers from a queue and records what it was asked, and files
// written from text.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "QueuedChooser.h"
#include "binding/Jvp1Conversions.h"
#include "datafile/BoundDataKeys.h"
#include "datafile/Jvp1DataKeys.h"
#include "startup/Jvp1Globals.h"

namespace kv::jvp::test {

inline void SetText(const char* name, const std::string& text) {
    kv::appkit::PutBoundFieldText(Jvp1BoundSlot(name), text);
}

// Fills the whole slot, whatever its width, with first, first + step and so on, modulo 256.
// SignatureIn with its 18 bytes runs 10, 23, 36 up to 231, so its bytes all differ and a shifted
// or shortened list shows.
inline void SetBytes(const char* name, std::uint8_t first, std::uint8_t step) {
    std::uint8_t value = first;
    for (std::uint8_t& byte : Jvp1BoundSlot(name)) {
        byte = value;
        value = static_cast<std::uint8_t>(value + step);
    }
}

// The values of a JVP of hardware revision 4 with its controller: every key of the file has a
// value of its own, bytes above 127 and negative counts among them; the derived values are the
// ones the counts give, as after a read. Floats have six decimals or fewer, so "%f" keeps them.
inline void SetFixedValues() {
    Jvp1().parameters.Clear();
    // The derived values need their own reset: some conversions leave a value alone, as the dead
    // zone percent below revision 4, and an old one would remain.
    Jvp1().derived = {};
    SetText("Tag", "FV-101");
    SetText("Descriptor", "FEED WATER VALVE");
    std::uint8_t* date = BoundBytes("Date");
    // Day, month, then the year less 1900, one byte each.
    date[0] = 14;
    date[1] = 12;
    date[2] = 126;
    SetText("Message", "JVP ON THE BOILER FEED LINE");
    SetBoundValue<std::uint32_t>("AssyNumber", 654321);
    // The type is spelled out because a bare 101 would be deduced as a four-byte int, while this
    // variable is one byte wide. The float literals below need no such help.
    SetBoundValue<std::uint8_t>("MfgID", 101);
    SetBoundValue<std::uint8_t>("DeviceType", 200);
    SetBoundValue<std::uint32_t>("DeviceID", 0x00C812);
    // The revision sits above the low three bits, so 4 is stored as 32 and the unique-id
    // conversion shifts it back to 4.
    SetBoundValue<std::uint8_t>("HWRev", 4 << 3);
    SetBoundValue<std::uint8_t>("SWRev", 7);
    SetBoundValue<std::uint8_t>("CmdRev", 5);
    SetBoundValue<std::uint8_t>("TXRev", 2);
    SetBoundValue<std::uint8_t>("PollingAddress", 3);
    SetBoundValue("Pos", 47.5F);
    // Agrees with SigPercent on the 4 to 20 range set below: (11.6 - 4) / 16 is 47.5 percent.
    SetBoundValue("Sig", 11.6F);
    SetBoundValue("Pres", 35.25F);
    SetBoundValue("PV", 61.125F);
    SetBoundValue("SP", 60.0F);
    SetBoundValue("SigPercent", 47.5F);
    SetBoundValue<std::uint8_t>("PresUnits", 6);
    SetBoundValue<std::uint8_t>("PVUnits", 57);
    SetBoundValue<std::uint8_t>("SPUnits", 32);
    SetBoundValue<std::uint8_t>("LimitSwitch", 2);
    // 0x26 includes bit 0x20, from which the configuration read derives that the controller is on.
    SetBoundValue<std::uint8_t>("ConfigFlags1", 0x26);
    SetBoundValue<std::uint8_t>("ConfigFlags2", 0xC8);  // characterization 4, limits on
    SetBoundValue<std::uint8_t>("ConfigFlags3", 1);
    SetBoundValue<std::uint8_t>("ConfigFlags4", 200);
    SetBoundValue<std::uint8_t>("FaultCode1", 1);
    SetBoundValue<std::uint8_t>("FaultCode2", 2);
    SetBoundValue<std::uint8_t>("FaultCode3", 4);
    SetBoundValue<std::uint8_t>("FaultCode4", 128);
    SetBoundValue<std::uint32_t>("Travel1", 1234567);
    SetBoundValue<std::uint32_t>("TimeClosed1", 3600);
    SetBoundValue<std::uint32_t>("TimeOpen1", 7200);
    SetBoundValue<std::uint32_t>("TimeNear1", 60);
    // The largest 24-bit number, so a counter cut to fewer bits would show.
    SetBoundValue<std::uint32_t>("Cycles1", 16777215);
    SetBoundValue<std::int16_t>("RawSignal", 23456);
    SetBoundValue<std::int16_t>("RawPosition", -1234);
    // Above 32767, so it only survives a round trip that treats the variable as unsigned;
    // RawPressure with 50000 does the same.
    SetBoundValue<std::uint16_t>("IPOutput", 40000);
    SetBoundValue("Temp", 41.5F);
    SetBoundValue("ManualPos", 25.0F);
    SetBoundValue<std::uint16_t>("ResponseOpen", 12);
    SetBoundValue<std::uint16_t>("ResponseClosed", 35);
    SetBoundValue("TightShutoff", 1.5F);
    SetBoundValue("LowPositionLimit", 5.0F);
    SetBoundValue("HighPositionLimit", 95.0F);
    SetBoundValue<std::uint8_t>("Language", 1);
    // Ten pairs of curve points: eight in use, the last of them the end mark 255, 255, and two of
    // zeros behind it. The zeros are part of the bytes a round trip has to bring back.
    const std::uint8_t custom[20] = {0,   0,   64,  32,  128, 96,  192, 176, 230, 220,
                                     250, 245, 254, 254, 255, 255, 0,   0,   0,   0};
    std::copy(std::begin(custom), std::end(custom), BoundBytes("Custom"));
    SetBoundValue("PositionErrorBand", 5.0F);
    // In hundredths of a second, so 29 becomes 0.29 s, a value that a float cannot hold exactly
    // and that tests the way back to the count.
    SetBoundValue<std::int16_t>("PositionTime1", 29);
    SetBoundValue<std::int16_t>("PositionTime2", 1500);
    SetBoundValue<std::int16_t>("PressureTime", 57);
    SetBoundValue("NearPosition", 2.5F);
    SetBoundValue("LowSignal", 4.0F);
    SetBoundValue("HighSignal", 20.0F);
    SetBoundValue("LowPressure", 3.0F);
    SetBoundValue("HighPressure", 15.0F);
    SetBoundValue<std::int16_t>("P", 120);
    SetBoundValue<std::int16_t>("I", 30);
    SetBoundValue<std::int16_t>("D", 5);
    SetBoundValue<std::int16_t>("PAdj", -20);
    SetBoundValue<std::int16_t>("Beta", -3);
    SetBoundValue<std::int16_t>("Damping", 45);
    SetBoundValue<std::int16_t>("PosComp", 11);
    // At revision 4 this is 1638 x 100 / 16384, about 9.9976 percent, near the 10.0 of the older
    // scale but far enough away to tell the two apart.
    SetBoundValue<std::int16_t>("DeadZone", 1638);
    SetBoundValue<std::int16_t>("KP", 150);
    SetBoundValue<std::int16_t>("TI", 40);
    SetBoundValue<std::int16_t>("TD", 2);
    SetBoundValue<std::int16_t>("KD", 8);
    SetBoundValue<std::int16_t>("CBeta", 1);
    SetBoundValue("Friction", 120.5F);
    SetBoundValue("LowerSpringRange", 6.25F);
    SetBoundValue("UpperSpringRange", 18.75F);
    SetBoundValue("LowPressureActual", 5.5F);
    SetBoundValue("HighPressureActual", 20.25F);
    SetBytes("SignatureIn", 10, 13);
    SetBytes("SignatureSaved", 200, 3);
    SetBytes("SignatureFactory", 1, 1);
    SetBoundValue<std::int16_t>("SavedLowerSpringRangeScaled", 625);
    SetBoundValue<std::int16_t>("SavedUpperSpringRangeScaled", 1875);
    SetBoundValue<std::int16_t>("FactoryLowerSpringRangeScaled", 600);
    // A negative count, which would come back as 65535 if it were written as unsigned.
    SetBoundValue<std::int16_t>("FactoryUpperSpringRangeScaled", -1);
    SetBoundValue<std::uint8_t>("SavedSpeed", 3);
    SetBoundValue<std::uint8_t>("FactorySpeed", 2);
    SetBoundValue<std::uint16_t>("Speed", 4);
    SetBoundValue<std::int16_t>("PCount", 10);
    SetBoundValue("InitialSetpoint", 55.0F);
    SetBoundValue("LowPV", 0.0F);
    SetBoundValue("HighPV", 150.0F);
    SetBoundValue("LowSP", 10.0F);
    SetBoundValue("HighSP", 140.0F);
    SetBoundValue("LowSPLimit", 12.5F);
    SetBoundValue("HighSPLimit", 137.5F);
    SetBoundValue("LowAlarm", 15.0F);
    SetBoundValue("HighAlarm", 135.0F);
    // With PCount 10 the derived limit is 410 / (10 x 8.2) + 0.5, cut to 5. Both raw values must
    // be in place before the loop conversion runs.
    SetBoundValue<std::int16_t>("OutRateLimit", 410);
    SetBoundValue<std::int16_t>("ManualResetBias", -512);
    SetBoundValue<std::int16_t>("CtrlDeadZone", 16);
    SetBoundValue<std::uint8_t>("CtrlFlags", 5);
    SetBoundValue<std::uint8_t>("CtrlMode", 1);
    SetBoundValue("RatioGain", 1.25F);
    SetBoundValue("RatioBias", -2.5F);
    SetBoundValue("LocalPV", 61.0F);
    SetBoundValue("LocalSP", 62.0F);
    SetBoundValue("XmtrSignal", 9.875F);
    SetBoundValue<std::int16_t>("RawXmtrSig", 19876);
    SetBoundValue<std::uint16_t>("RawPressure", 50000);
    SetBoundValue<std::int16_t>("CtrlOut", -7);
    SetBoundValue<std::uint8_t>("CtrlEnable", 1);
    // The units the pages show position and signal in.
    SetBoundValue<std::uint8_t>("PosUnits", 57);
    SetBoundValue<std::uint8_t>("SignalUnits", 39);
    // The derived values as the reads' conversions give them.
    for (const int command : {kCmdReadUniqueId, kCmdReadDiagData, kCmdReadConfigData,
                              kCmdReadErrorLimits, kCmdReadPid, kCmdReadLoopParam}) {
        (void)PostProcessCommandData(command);
    }
}

// Every bound variable's bytes, by name.
inline std::vector<std::pair<std::string, std::vector<std::uint8_t>>> BoundSnapshot() {
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> all;
    for (const kv::devframework::BoundParameter& binding : Jvp1().parameters.Bindings()) {
        const auto* bytes = static_cast<const std::uint8_t*>(binding.address);
        // Copies the bytes rather than keeping the address, so a snapshot stays as it was when the
        // variables are later cleared or loaded. The entries follow the order of the bindings,
        // which lets two snapshots be compared with ==.
        all.emplace_back(binding.name, std::vector<std::uint8_t>(bytes, bytes + binding.size));
    }
    return all;
}

using kv::appkit::test::QueuedChooser;
using kv::appkit::test::ReadTextFile;
using kv::appkit::test::WriteTextFile;

}  // namespace kv::jvp::test
