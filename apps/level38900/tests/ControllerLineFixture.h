#pragma once
// For the controller pages' model tests: the simulated 38900 with its controller option behind
// the real server (fast clock), its configuration read as the program's start reads it, a
// recording host of the Controller Monitor, and the simulator's stored values.

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <optional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "LevelLineFixture.h"
#include "controller/ControllerMonitorModel.h"

namespace kv::level38900::test {

using PidTexts = std::array<std::string, 5>;

// "%.2f" of a value, as the pages show setpoints.
inline std::string Format2(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// Records what the Controller Monitor model asks of its page and sheet.
class RecordingControllerHost : public ControllerMonitorHost {
public:
    bool sheetReady = true;
    bool leaveSetupResult = true;
    int passwordAnswer = 1;
    bool restoreRunning = false;
    ControllerMonitorView view;
    std::map<ControllerEdit, std::string> edits;
    std::vector<std::string> calls;
    std::vector<std::pair<int, std::chrono::milliseconds>> timers;
    std::string modeText;
    std::uint32_t modeColour = 0;
    bool modeLampOff = false;
    int modeDisplays = 0;

    bool SheetReady() override { return sheetReady; }
    void SetWaitCursor(bool) override {}
    void ShowModeDisplay(const std::string& text, std::uint32_t colour, bool lampOff) override {
        modeText = text;
        modeColour = colour;
        modeLampOff = lampOff;
        ++modeDisplays;
    }
    void ShowView(const ControllerMonitorView& shown) override { view = shown; }
    void SetEditText(ControllerEdit edit, const std::string& text) override { edits[edit] = text; }
    std::string EditText(ControllerEdit edit) const override {
        const auto it = edits.find(edit);
        return it != edits.end() ? it->second : std::string();
    }
    void FocusEdit(ControllerEdit edit) override {
        calls.push_back("FocusEdit " + std::to_string(static_cast<int>(edit)));
    }
    void SetTimer(int id, std::chrono::milliseconds delay) override { timers.emplace_back(id, delay); }
    void KillTimer(int id) override { calls.push_back("KillTimer " + std::to_string(id)); }
    void AddTrendSamples() override { calls.emplace_back("AddTrendSamples"); }
    void DeviceLeftSetup() override { calls.emplace_back("DeviceLeftSetup"); }
    void DeviceInFailsafe() override { calls.emplace_back("DeviceInFailsafe"); }
    void EnterSetupMode() override { calls.emplace_back("EnterSetupMode"); }
    bool LeaveSetupMode() override {
        calls.emplace_back("LeaveSetupMode");
        return leaveSetupResult;
    }
    int AskDevicePassword() override {
        calls.emplace_back("AskDevicePassword");
        return passwordAnswer;
    }
    void RefreshControllerSetup() override { calls.emplace_back("RefreshControllerSetup"); }
    void RefreshTrendModeButtons() override { calls.emplace_back("RefreshTrendModeButtons"); }
    bool RestoreRunning() const override { return restoreRunning; }
};

class ControllerLineTest : public LevelLineTest {
protected:
    // The transmitter with its controller in `mode`, its configuration read, the wire cleared.
    void StartController(std::uint8_t mode, kv::hartsim::Level38900Options options = {}) {
        options.controller = true;
        ASSERT_NO_FATAL_FAILURE(StartLevel(options));
        m_line.EditDevice(0, [this, mode](kv::hartsim::SimDevice&) { m_level->SetModeLocally(mode); });
        CmdCtrlBlock block(true, 1, 0);
        CHartDevice* device = CHartDevice::GetInstance(false);
        for (const int command : {15, 180, 182, 184, 186, 188, 3, 2, 249}) {
            device->SendHartCmd(command, &block, -1);
        }
        device->SendHartCmd(129, &block, 248);  // "Factory Options"
        LevelState().firmwareVersion = ReadLevelFirmwareNumber();
        ClearWire();
    }
    // A 16-bit or 8-bit device value as the simulated transmitter keeps it.
    std::int32_t SimCount(const char* key) const {
        const std::vector<std::uint8_t> bytes = m_level->Value(key);
        std::int32_t value = 0;
        for (const std::uint8_t byte : bytes) {
            value = (value << 8) | byte;
        }
        return value;
    }
    void LineGone() { m_line.SetFaultRate(kv::hartsim::FaultKind::NoReply, 1.0); }
};

}  // namespace kv::level38900::test
