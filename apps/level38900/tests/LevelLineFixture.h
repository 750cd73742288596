#pragma once
// For the Monitor's and the mode changes' tests: the simulated 38900 at polling address 0 on a
// simulated line behind the real server (fast clock), the device object connected and the map
// of 101/101 loaded, the program's texts, a host that records what the Monitor asks of the page
// and the sheet, and the requests that reached the line as (command, sub-command) pairs.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "Level38900Model.h"
#include "PallasWire.h"
#include "SimulatedLineFixture.h"
#include "device/CHartDevice.h"
#include "io/CHartIoLink.h"
#include "kv/hartcmds/support/CKvHartException.h"
#include "kv/hartcmds/support/CKvLogging.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/hartsim/FrameLog.h"
#include "kv/rc/ProgramTexts.h"
#include "maintenance/DeviceValues.h"
#include "monitor/LevelMonitorModel.h"
#include "monitor/LevelValues.h"
#include "settings/ApplicationRegistry.h"
#include "sheet/ShellState.h"
#include "startup/LevelStartup.h"

namespace kv::level38900::test {

// (command, sub-command); -1 for a command without one.
using LevelRequest = std::pair<int, int>;

// The test name of a table row: its `name` with every character but letters and digits as '_'.
template <class Case>
std::string CaseTestName(const ::testing::TestParamInfo<Case>& info) {
    std::string name = info.param.name;
    for (char& c : name) {
        if (std::isalnum(static_cast<unsigned char>(c)) == 0) {
            c = '_';
        }
    }
    return name;
}

// Records the Monitor's calls to its page and sheet, in order.
class RecordingMonitorHost : public LevelMonitorHost {
public:
    bool sheetReady = true;
    bool pageSetChanged = false;
    bool leaveSetupResult = true;
    std::vector<std::string> calls;
    std::string modeText;
    std::uint32_t modeColour = 0;
    bool modeLampOff = false;
    int modeDisplays = 0;
    std::string statusText;
    bool statusLamp = false;
    std::string units;
    int trendSamples = 0;

    bool SheetReady() override { return sheetReady; }
    void SetWaitCursor(bool) override {}
    void ShowModeDisplay(const std::string& text, std::uint32_t colour, bool lampOff) override {
        modeText = text;
        modeColour = colour;
        modeLampOff = lampOff;
        ++modeDisplays;
    }
    void ShowStatus(const std::string& text, bool lampLit) override {
        statusText = text;
        statusLamp = lampLit;
    }
    void ShowUnits(const std::string& text) override { units = text; }
    void ShowValues(bool pollRefresh) override {
        calls.push_back(pollRefresh ? "ShowValues(poll)" : "ShowValues");
    }
    void ClearValues() override { calls.push_back("ClearValues"); }
    void AddTrendSamples() override { ++trendSamples; }
    void DeviceLeftSetup() override { calls.push_back("DeviceLeftSetup"); }
    void DeviceInFailsafe() override { calls.push_back("DeviceInFailsafe"); }
    void EnterSetupMode(bool read) override {
        calls.push_back(read ? "EnterSetupMode(read)" : "EnterSetupMode");
    }
    bool LeaveSetupMode() override {
        calls.push_back("LeaveSetupMode");
        return leaveSetupResult;
    }
    void RefreshControllerSetpoint() override { calls.push_back("RefreshControllerSetpoint"); }
    void RefreshControllerSetup() override { calls.push_back("RefreshControllerSetup"); }
    bool TakePageSetChanged() override {
        const bool changed = pageSetChanged;
        pageSetChanged = false;
        return changed;
    }
};

// Mode routines that always succeed, for a sheet whose Monitor is not under test.
class FixedModeFunctions final : public LevelModeFunctions {
public:
    int GoToSetupMode() override { return 1; }
    int GoToManualMode() override { return 1; }
    int GoToNormalMode() override { return 1; }
    std::uint8_t ReadHartLockOptions() override { return 0; }
    int ShownMode() const override { return 3; }
    void CheckDeviceModeNow() override {}
};

class LevelLineTest : public kv::devframework::test::SimulatedLineTest {
protected:
    void StartLevel(kv::hartsim::Level38900Options options = {}, bool offline = false) {
        std::string error;
        if (kv::rc::ProgramTexts() == nullptr || kv::rc::ProgramText("sLevModeNames").empty()) {
            ASSERT_TRUE(kv::rc::LoadProgramTexts("38900", error)) << error;
        }
        kv::appkit::ResetShell();
        ResetLevelState();
        kv::appkit::ShellState& g = kv::appkit::Shell();
        kv::devframework::RegisterApplication({kLevelSection, kLevelTitle, &g.frameworkGlobals,
                                               &g.boundValues, CKvLogging::Instance()});
        g.launch.connectionState = kv::devframework::ConnModem;
        g.launch.userLevel = 9;
        g.offlineMode = offline ? 1 : 0;
        m_line.AddDevice(kv::hartsim::Level38900DeviceState(options, 0));
        m_level = kv::hartsim::Level38900Model::Install(m_line, 0, options);
        ASSERT_NO_FATAL_FAILURE(StartLine());
        CHartDevice* device = CHartDevice::GetInstance(true);
        device->SetDefinitionFolder(KV_DEVICES_FOLDER);
        device->SetIoLink(new CHartIoLink());
        if (offline) {
            device->SetOffline(true);
        } else {
            std::int16_t err = -1;
            std::int16_t status = -1;
            device->Connect(&err, &status, false);
        }
        ASSERT_EQ(device->LoadCmdMapFor(kLevelMfgId, kLevelDeviceType, 0, true), 0);
        if (!offline) {
            // What the start-up reads: the identity and, from software revision 3, the
            // controller status.
            CmdCtrlBlock block(true, 1, 0);
            device->SendHartCmd(0, &block, -1);
            if (kv::pallas::DeviceByte("SWRev") >= kControllerSwRev) {
                device->SendHartCmd(kControllerCmd, &block, kControllerSubCmd);
            }
        }
        m_line.SetLogSink([this](const kv::hartsim::FrameLogEntry& entry) {
            if (entry.direction == kv::hartsim::Direction::Received) {
                const std::vector<std::uint8_t> data = kv::pallas::test::RequestData(entry.bytes);
                const int command = kv::pallas::test::DecodeRequest(entry.bytes).command;
                std::lock_guard guard(m_wireMutex);
                m_frames.push_back(entry.bytes);
                m_wire.emplace_back(command, data.empty() ? -1 : data.front());
            }
        });
    }

    // One cycle of the Monitor's poll as its worker runs it: 3, then 249, quiet and throwing,
    // stopping at the first failure; the block's status and response word.
    static std::pair<int, int> PollCycle() {
        CmdCtrlBlock block(true, 0, 0);
        CHartDevice* device = CHartDevice::GetInstance(false);
        try {
            device->SendHartCmd(3, &block, -1);
            device->SendHartCmd(249, &block, -1);
        } catch (const CKvHartException&) {
        }
        return {block.m_Status, block.m_RspWord};
    }
    void LiveCycle(LevelMonitorModel& model) {
        const auto [status, rspWord] = PollCycle();
        model.OnLiveValues(status, rspWord);
    }

    // The commands in order; a repeated frame (the server's retry) counts once.
    std::vector<int> Commands() {
        std::lock_guard guard(m_wireMutex);
        std::vector<int> commands;
        for (std::size_t i = 0; i < m_wire.size(); ++i) {
            if (!RepeatsTheOneBefore(i)) {
                commands.push_back(m_wire[i].first);
            }
        }
        return commands;
    }
    // Whether request `i` repeats the one before it (the server's retry).
    bool RepeatsTheOneBefore(std::size_t i) const {
        return i > 0 && kv::pallas::test::SameRequest(m_frames[i - 1], m_frames[i]);
    }
    // The requests in order, first data byte as sub-command for the commands that carry one.
    // `withRepeats`: a frame sent twice in a row counts twice (for a line that drops nothing, so
    // the server sends no retries).
    std::vector<LevelRequest> Requests(bool withRepeats = false) {
        static constexpr int kWithSub[] = {129, 148, 149, 150, 151, 157, 158, 160, 161, 170, 171, 204};
        std::lock_guard guard(m_wireMutex);
        std::vector<LevelRequest> requests;
        for (std::size_t i = 0; i < m_wire.size(); ++i) {
            if (!withRepeats && RepeatsTheOneBefore(i)) {
                continue;
            }
            const bool sub = std::find(std::begin(kWithSub), std::end(kWithSub), m_wire[i].first) !=
                             std::end(kWithSub);
            requests.emplace_back(m_wire[i].first, sub ? m_wire[i].second : -1);
        }
        return requests;
    }
    void ClearWire() {
        std::lock_guard guard(m_wireMutex);
        m_frames.clear();
        m_wire.clear();
    }
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const auto& box : m_notifier.Boxes()) {
            texts.push_back(box.text);
        }
        return texts;
    }
    static void SetLevelByte(const char* name, std::uint8_t value) {
        CKvHartVariable* variable = kv::pallas::DeviceValue(name);
        ASSERT_NE(variable, nullptr) << name;
        variable->SetValue(value);
        variable->SetInitialized(true);
    }

    static void SetLevelFloat(const char* name, float value) {
        CKvHartVariable* variable = kv::pallas::DeviceValue(name);
        ASSERT_NE(variable, nullptr) << name;
        variable->SetValue(value);
        variable->SetInitialized(true);
    }
    static float LevelFloat(const char* name) {
        const CKvHartVariable* variable = kv::pallas::DeviceValue(name);
        return variable != nullptr ? static_cast<float>(*variable) : 0.0F;
    }

    // What `run` writes to the log at `level` or above, captured from standard output.
    template <class Run>
    static std::string CaptureLog(Run run, int level = kLogInfo3) {
        CKvLogging* log = CKvLogging::Instance();
        const int trace = log->GetTraceLevel();
        const int type = log->GetLogOutputType();
        log->SetOutputType(kLogToStdout);
        log->SetTraceLevel(level);
        ::testing::internal::CaptureStdout();
        run();
        std::string out = ::testing::internal::GetCapturedStdout();
        log->SetTraceLevel(trace);
        log->SetOutputType(type);
        return out;
    }

    std::shared_ptr<kv::hartsim::Level38900Model> m_level;
    std::mutex m_wireMutex;  // the line's thread appends
    std::vector<std::vector<std::uint8_t>> m_frames;
    std::vector<LevelRequest> m_wire;
};

}  // namespace kv::level38900::test
