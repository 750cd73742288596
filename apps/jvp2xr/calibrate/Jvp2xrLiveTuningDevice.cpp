/*
 * Adapts the program's bound variables and command sending to the interface of the shared tuning
 * wizard. Get and Set work on the bound values in memory and send nothing; a changed gain goes out
 * when the wizard calls SendCommand, and PostProcess then runs the program's own follow-up for a
 * command's data. The two mode callbacks given to the constructor serve the wizard's mode
 * requests.
 */
#include "calibrate/Jvp2xrLiveTuningDevice.h"

#include <cstring>
#include <string_view>
#include <utility>

#include "calibrate/Jvp2xrCalibrateWire.h"
#include "helpers/Jvp2xrBound.h"
#include "helpers/Jvp2xrCommandRules.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/Clock.h"
#include "monitor/Jvp2xrMonitorModel.h"

namespace kv::jvp2xr {

namespace {

constexpr std::string_view kBumplessName = "Bumpless Required";

struct LiveName {
    std::string_view wizard;
    const char* bound;
};
constexpr LiveName kLiveNames[] = {
    {"PIDData P", "P"}, {"PIDData I", "I"}, {"PIDData D", "D"}, {"PIDData PADJ", "PAdj"}};

// Gives null for a name outside the table; Get then answers 0.0 and Set leaves the bound values
// alone.
const char* LiveBoundName(std::string_view name) {
    for (const LiveName& n : kLiveNames) {
        if (n.wizard == name) {
            return n.bound;
        }
    }
    return nullptr;
}

}  // namespace

Jvp2xrLiveTuningDevice::Jvp2xrLiveTuningDevice(std::function<bool()> setupMode,
                                               std::function<bool()> normalMode)
    : m_setupMode(std::move(setupMode)), m_normalMode(std::move(normalMode)) {}

double Jvp2xrLiveTuningDevice::Get(const char* name) {
    if (name == kBumplessName) {
        return (BoundByte("ConfigFlags1") & calwire::kBumplessBit) != 0 ? 1.0 : 0.0;
    }
    const char* bound = LiveBoundName(name);
    return bound != nullptr ? Bound<std::int16_t>(bound) : 0.0;
}

void Jvp2xrLiveTuningDevice::Set(const char* name, double value) {
    if (name == kBumplessName) {
        std::uint8_t& flags = *BoundBytes("ConfigFlags1");
        // Changes the bumpless bit alone, because the byte also holds other settings: 0x02 becomes
        // 0x42 when set and goes back to 0x02 when cleared.
        flags = static_cast<std::uint8_t>(value != 0.0 ? flags | calwire::kBumplessBit
                                                       : flags & ~calwire::kBumplessBit);
        return;
    }
    if (const char* bound = LiveBoundName(name)) {
        // The cast drops the fraction, so 12.7 is stored as 12; the value must fit 16 signed bits.
        SetBound<std::int16_t>(bound, static_cast<std::int16_t>(value));
    }
}

bool Jvp2xrLiveTuningDevice::SendCommand(int command) {
    return calwire::SendTaken(command);
}

void Jvp2xrLiveTuningDevice::PostProcess(int command) {
    PostProcessCommandData(static_cast<unsigned>(command));
}

void Jvp2xrLiveTuningDevice::Pause(std::chrono::milliseconds pause) {
    kv::platform::Sleep(pause);
}

}  // namespace kv::jvp2xr
