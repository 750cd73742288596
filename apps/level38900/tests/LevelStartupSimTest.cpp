#include "startup/LevelStartup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

#include "ControllerLineFixture.h"
#include "Level38900Model.h"
#include "LevelLineFixture.h"
#include "PallasModel.h"
#include "PallasWire.h"
#include "StartupTestSupport.h"
#include "controller/ControllerMonitorModel.h"
#include "device/CHartDevice.h"
#include "kv/hartcmds/support/CKvHartException.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/hartsim/FaultInjector.h"
#include "kv/hartsim/FrameLog.h"
#include "kv/hartsim/LineSimulator.h"
#include "kv/hartsim/SimDevice.h"
#include "kv/platform/Clock.h"
#include "kv/platform/Locks.h"
#include "kv/rc/ProgramTexts.h"
#include "monitor/LevelModeCheck.h"
#include "monitor/LevelMonitorModel.h"
#include "settings/ProductSettings.h"
#include "sheet/ShellState.h"

namespace kv::level38900::level_startup_sim_test {
namespace {

// More answers than the server tries a refused request.
constexpr std::size_t kLevelRefusedTries = 10;

enum class LevelSimDevice { Standard, Controller, OldController, Pallas };

// The program's start-up (real server) with a sheet that reads what the test needs.
class SimLevelStartup final : public kv::appkit::test::SheetStartup<LevelStartup> {
public:
    int controllerFlag = -1;
    std::uint8_t mfgId = 0;
    std::uint8_t deviceType = 0;

protected:
    void RunSheet() override {
        controllerFlag = ControllerFlag();
        const CHartDevice* device = CHartDevice::GetInstance(false);
        mfgId = device->GetManufacturerId();
        deviceType = device->GetDeviceType();
        SheetStartup::RunSheet();
    }
};

struct LevelSimCase {
    const char* name;
    LevelSimDevice device;
    const char* definitions;  // null: the program's own folder
    const char* failure;      // the last box, or null
    int controllerFlag;       // when it starts
    bool controllerRead;      // 170/250 on the line
    std::vector<kv::hartsim::Fault> faults = {};
};

template <class Param>
class LevelSimLineTest : public kv::appkit::test::StartupSimTest<SimLevelStartup, Param> {
protected:
    LevelSimLineTest() { this->m_startup.SetDefinitionFolder(KV_DEVICES_FOLDER); }
    // The line's log sink writes to the frames below.
    ~LevelSimLineTest() override { this->StopLine(); }

    void StartLine(LevelSimDevice device) {
        if (device == LevelSimDevice::Pallas) {
            using Variant = kv::hartsim::PallasOptions::Variant;
            this->m_line.AddDevice(kv::hartsim::PallasDeviceState(Variant::Pallas, 0));
            kv::hartsim::PallasOptions options;
            options.joinTime = std::chrono::hours{1};
            m_pallas = kv::hartsim::PallasModel::Install(this->m_line, 0, options);
        } else {
            kv::hartsim::Level38900Options options;
            options.controller = device != LevelSimDevice::Standard;
            options.discreteOutputs = options.controller;
            options.secondOutput = options.controller;
            options.firmware = device == LevelSimDevice::OldController ? 10101 : 10104;
            this->m_line.AddDevice(kv::hartsim::Level38900DeviceState(options, 0));
            m_level = kv::hartsim::Level38900Model::Install(this->m_line, 0, options);
        }
        this->m_line.SetLogSink([this](const kv::hartsim::FrameLogEntry& entry) {
            if (entry.direction == kv::hartsim::Direction::Received) {
                const std::lock_guard guard(m_framesMutex);
                m_frames.push_back(entry.bytes);
            }
        });
        this->ServeLine();
    }

    // The commands the device heard since the last clear, a repeated frame (a retry) once.
    std::vector<int> HeardCommands() {
        const std::lock_guard guard(m_framesMutex);
        return kv::pallas::test::CommandsHeardOnce(
            m_frames, [](const std::vector<std::uint8_t>& frame) -> const auto& { return frame; });
    }
    void ClearHeard() {
        const std::lock_guard guard(m_framesMutex);
        m_frames.clear();
    }

    bool ControllerStatusRequested() {
        const std::lock_guard guard(m_framesMutex);
        for (const std::vector<std::uint8_t>& frame : m_frames) {
            const std::vector<std::uint8_t> data = kv::pallas::test::RequestData(frame);
            if (kv::pallas::test::DecodeRequest(frame).command == kControllerCmd &&
                !data.empty() && data[0] == kControllerSubCmd) {
                return true;
            }
        }
        return false;
    }

    std::shared_ptr<kv::hartsim::Level38900Model> m_level;
    std::shared_ptr<kv::hartsim::PallasModel> m_pallas;
    std::mutex m_framesMutex;  // the line's thread appends
    std::vector<std::vector<std::uint8_t>> m_frames;
};

class LevelStartupSimTest : public LevelSimLineTest<LevelSimCase> {};

// From the launcher's command line through the real server to the simulated transmitter.
TEST_P(LevelStartupSimTest, ConnectsChecksTheIdentityAndReadsTheControllerFunction) {
    const LevelSimCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartLine(c.device));
    if (!c.faults.empty()) {
        m_line.ScriptFaults(0, c.faults);
    }
    if (c.definitions != nullptr) {
        const std::filesystem::path empty = m_scratch.Root() / c.definitions;
        std::filesystem::create_directories(empty);
        m_startup.SetDefinitionFolder(empty.string());
    }

    const int result = m_startup.Run(std::vector<std::string>{"orlent-38900", "-p000701200P"});

    if (c.failure == nullptr) {
        EXPECT_EQ(result, 0);
        EXPECT_TRUE(BoxTexts().empty()) << BoxTexts()[0];
        EXPECT_EQ(m_startup.sheets, 1);
        EXPECT_EQ(m_startup.mfgId, kLevelMfgId);
        EXPECT_EQ(m_startup.deviceType, kLevelDeviceType);
        EXPECT_EQ(m_startup.controllerFlag, c.controllerFlag);
        EXPECT_EQ(kv::appkit::Shell().sheetTitle, "Orlent 38900 - ");
        EXPECT_EQ(kv::appkit::Shell().offlineMode, 0);
    } else {
        EXPECT_EQ(result, 1);
        EXPECT_EQ(m_startup.sheets, 0);
        ASSERT_FALSE(BoxTexts().empty());
        EXPECT_EQ(BoxTexts().back(), c.failure);
        EXPECT_EQ(m_notifier.Boxes().back().caption, "Orlent 38900");
    }
    EXPECT_EQ(ControllerStatusRequested(), c.controllerRead);
}

// A failed answer with the request's show-errors flag set shows one framework box with the
// program's title; with the device object's flag cleared it is only logged.
TEST_F(LevelStartupSimTest, AFailedAnswerShowsOneBoxTitledWithTheProductUnlessSilenced) {
    ASSERT_NO_FATAL_FAILURE(StartLine(LevelSimDevice::Standard));
    std::size_t boxesAfterFirst = 0;
    std::size_t boxesAfterSecond = 0;
    std::size_t boxesBefore = 0;
    bool firstOk = true;
    bool secondOk = true;
    m_startup.sheet = [&] {
        CHartDevice* device = CHartDevice::GetInstance(false);
        // Every try of the server's retries is refused.
        const std::vector<kv::hartsim::Fault> refused(
            kLevelRefusedTries, {kv::hartsim::FaultKind::ResponseCode, 16, 0});
        boxesBefore = m_notifier.Boxes().size();
        m_line.ScriptFaults(0, refused);
        CmdCtrlBlock block(false, 1, 1);
        firstOk = device->SendHartCmd(3, &block);
        boxesAfterFirst = m_notifier.Boxes().size();
        device->SetShowErrors(false);
        m_line.ScriptFaults(0, refused);
        secondOk = device->SendHartCmd(3, &block);
        boxesAfterSecond = m_notifier.Boxes().size();
        device->SetShowErrors(true);
    };
    ASSERT_EQ(m_startup.Run(std::vector<std::string>{"orlent-38900", "-p000701200P"}), 0);
    EXPECT_FALSE(firstOk);
    EXPECT_FALSE(secondOk);
    ASSERT_EQ(boxesAfterFirst, boxesBefore + 1);
    const auto boxes = m_notifier.Boxes();
    const auto& box = boxes[boxesBefore];
    EXPECT_EQ(box.caption, "Orlent 38900");
    EXPECT_EQ(box.text.rfind("Sent Cmd 3,", 0), 0U) << box.text;
    EXPECT_EQ(boxesAfterSecond, boxesAfterFirst);
}

const LevelSimCase kLevelSimCases[] = {
    {"Standard", LevelSimDevice::Standard, nullptr, nullptr, 0, true},
    {"Controller", LevelSimDevice::Controller, nullptr, nullptr, 1, true},
    // Firmware 10101 (software revision 1) has no controller status to read.
    {"Firmware10101", LevelSimDevice::OldController, nullptr, nullptr, 0, false},
    {"WrongDevice", LevelSimDevice::Pallas, nullptr,
     "Failure during Connect:\nConnected to wrong device!", 0, false},
    {"MissingMap", LevelSimDevice::Standard, "empty",
     "Failure during Connect:\nMissing the command file", 0, false},
    // The server's retries ride out single faults of the line.
    {"LostReply", LevelSimDevice::Controller, nullptr, nullptr, 1, true,
     {{kv::hartsim::FaultKind::NoReply}}},
    {"Busy", LevelSimDevice::Controller, nullptr, nullptr, 1, true,
     {{kv::hartsim::FaultKind::Busy}}},
    {"WrongAddress", LevelSimDevice::Controller, nullptr, nullptr, 1, true,
     {{kv::hartsim::FaultKind::WrongAddress}}},
};

INSTANTIATE_TEST_SUITE_P(Devices, LevelStartupSimTest, ::testing::ValuesIn(kLevelSimCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- a lost line and its return

enum class LevelLoss { Silent, Pulled, SilentWhileTheServerIsBusy };

struct LevelLossCase {
    const char* name;
    LevelLoss loss;
};

class LevelLineLossTest : public LevelSimLineTest<LevelLossCase> {
protected:
    // The Monitor's mode display takes its texts from the program's (left as found).
    LevelLineLossTest()
        : m_loadedTexts(kv::rc::ProgramTexts() == nullptr ||
                        kv::rc::ProgramText("sLevModeNames").empty()) {
        std::string error;
        if (m_loadedTexts) {
            EXPECT_TRUE(kv::rc::LoadProgramTexts("38900", error)) << error;
        }
    }
    ~LevelLineLossTest() override {
        StopLine();
        if (m_loadedTexts) {
            kv::rc::SetProgramTexts(nullptr);
        }
    }

    LineLossKind Kind() const {
        return GetParam().loss == LevelLoss::Pulled ? LineLossKind::Pulled : LineLossKind::Silent;
    }

    // One cycle of the Monitor's poll as its worker runs it (3, then 249, and 2 on the Controller
    // Monitor, without waiting for the server, quiet and throwing, ending at the first failure),
    // handed to the Monitor.
    template <class Model>
    static void LiveCycle(Model& model) {
        CmdCtrlBlock block(true, 0, 0);
        CHartDevice* device = CHartDevice::GetInstance(false);
        constexpr bool kController = std::is_same_v<Model, ControllerMonitorModel>;
        const std::vector<int> commands =
            kController ? std::vector<int>{kCmdReadPv, kCmdReadModeByte, kCmdReadCurrent}
                        : std::vector<int>{kCmdReadPv, kCmdReadModeByte};
        try {
            for (const int command : commands) {
                block.m_Wait = 0;
                device->SendHartCmd(command, &block, -1);
            }
        } catch (const CKvHartException&) {
        }
        model.OnLiveValues(block.m_Status, block.m_RspWord);
    }

    // A cycle while the server is busy with another request on the lost line (another page's
    // or program's, still in its tries): it holds the server's lock meanwhile, and the poll,
    // which does not wait for it, is turned away.
    template <class Model>
    static void LiveCycleWhileTheServerIsBusy(Model& model) {
        std::promise<void> held;
        std::promise<void> done;
        auto holder = std::async(std::launch::async, [&held, &done] {
            kv::platform::SystemLock lock(kServerLockName);
            const bool acquired = lock.Acquire(kv::platform::kInfinite);
            held.set_value();
            done.get_future().wait();
            if (acquired) {
                lock.Release();
            }
            return acquired;
        });
        held.get_future().wait();
        LiveCycle(model);
        done.set_value();
        EXPECT_TRUE(holder.get());
    }

    static constexpr int kCmdReadPv = 3;
    static constexpr int kCmdReadModeByte = 249;
    static constexpr int kCmdReadCurrent = 2;
    // The lock every request of the server's callers takes, across programs.
    static constexpr char kServerLockName[] = "JmzMutexObject";
    // The Monitor's limit: the seventh unanswered cycle shows the lost look.
    static constexpr int kLostCycles = 7;
    // Cycles a test runs at most (a fault never gets there).
    static constexpr int kMostCycles = 20;

    // Cycles until `done` or kMostCycles, every other one with the server busy when the case
    // says so; the number of cycles run.
    template <class Model, class Done>
    int CycleUntil(Model& model, Done done, bool busyBetween) {
        int cycles = 0;
        while (!done() && cycles < kMostCycles) {
            if (busyBetween && cycles % 2 == 1) {
                LiveCycleWhileTheServerIsBusy(model);
            } else {
                LiveCycle(model);
            }
            ++cycles;
        }
        return cycles;
    }

    const bool m_loadedTexts;
};

// The Monitor on the program's own start-up: the line is lost (nothing answers, the port itself
// goes, or nothing answers and every other cycle finds the server busy with another request); within its limit the
// Monitor shows "Communication Lost" in red with the lamp off and clears its values. The device
// comes back on the same port: the Monitor connects again, checks the identity, reads the
// configuration and the mode again and shows the device's mode and values.
TEST_P(LevelLineLossTest, ShowsTheLossWithinItsLimitAndComesBackWithTheConfigurationReadAgain) {
    ASSERT_NO_FATAL_FAILURE(StartLine(LevelSimDevice::Standard));
    m_startup.sheet = [&] {
        test::RecordingMonitorHost host;
        LevelMonitorModel model(host);
        model.Initialise();
        LiveCycle(model);
        ASSERT_EQ(model.ShownMode(), kLevelModeNormal);
        LoseLine(Kind());
        host.calls.clear();
        int cycles = 0;
        while (model.ShownMode() != kModeCommLost && cycles < kMostCycles) {
            if (GetParam().loss == LevelLoss::SilentWhileTheServerIsBusy && cycles % 2 == 1) {
                ASSERT_NO_FATAL_FAILURE(LiveCycleWhileTheServerIsBusy(model));
            } else {
                LiveCycle(model);
            }
            ++cycles;
        }
        EXPECT_EQ(cycles, kLostCycles);
        EXPECT_EQ(model.ShownMode(), kModeCommLost);
        EXPECT_EQ(host.modeText, "Communication Lost");
        EXPECT_EQ(host.modeColour, 0x0000FFU);
        EXPECT_TRUE(host.modeLampOff);
        EXPECT_NE(std::find(host.calls.begin(), host.calls.end(), "ClearValues"), host.calls.end());
        // Nothing more is shown as live while the line stays lost.
        LiveCycle(model);
        EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "ShowValues(poll)"), 0);

        ASSERT_NO_FATAL_FAILURE(RestoreLine(Kind()));
        ClearHeard();
        host.calls.clear();
        cycles = 0;
        while (model.ShownMode() == kModeCommLost && cycles < kMostCycles) {
            LiveCycle(model);
            ++cycles;
        }
        EXPECT_EQ(model.ShownMode(), kLevelModeNormal);
        EXPECT_EQ(host.modeText, "Normal Mode");
        // Connected again (command 0), then the configuration read before any value is shown.
        const std::vector<int> heard = HeardCommands();
        const auto connect = std::find(heard.begin(), heard.end(), 0);
        ASSERT_NE(connect, heard.end());
        EXPECT_NE(std::find(connect, heard.end(), 12), heard.end());
        EXPECT_NE(std::find(connect, heard.end(), 15), heard.end());
        const auto shown = std::find(host.calls.begin(), host.calls.end(), "ShowValues");
        EXPECT_NE(shown, host.calls.end());
        EXPECT_EQ(std::find(host.calls.begin(), shown, "ShowValues(poll)"), shown);
    };
    ASSERT_EQ(m_startup.Run(std::vector<std::string>{"orlent-38900", "-p000701200P"}), 0);
    EXPECT_EQ(m_startup.sheets, 1);
}

// The Controller Monitor of a transmitter with the controller option, on the same start-up and
// losses: within the limit "Communication Lost" in red with the lamp off, the live values, bars,
// alarm lamps and output go blank; on the device's return it connects again, checks the identity
// and reads the configuration before anything live shows again.
TEST_P(LevelLineLossTest,
       TheControllerMonitorShowsTheLossAndComesBackWithTheConfigurationReadAgain) {
    ASSERT_NO_FATAL_FAILURE(StartLine(LevelSimDevice::Controller));
    const bool busyBetween = GetParam().loss == LevelLoss::SilentWhileTheServerIsBusy;
    m_startup.sheet = [&] {
        test::RecordingControllerHost host;
        ControllerMonitorModel model(host);
        model.Initialise();
        LiveCycle(model);
        const int startMode = model.Mode();
        ASSERT_NE(startMode, kModeCommLost);
        ASSERT_FALSE(host.view.position.empty());
        ASSERT_TRUE(host.view.levelBar.has_value());

        LoseLine(Kind());
        const auto lost = [&] { return model.Mode() == kModeCommLost; };
        EXPECT_EQ(CycleUntil(model, lost, busyBetween), kLostCycles);
        EXPECT_EQ(model.Mode(), kModeCommLost);
        EXPECT_EQ(host.modeText, "Communication Lost");
        EXPECT_EQ(host.modeColour, 0x0000FFU);
        EXPECT_TRUE(host.modeLampOff);
        EXPECT_TRUE(model.LineLost());
        // Nothing stays on show as live.
        EXPECT_TRUE(host.view.position.empty());
        EXPECT_TRUE(host.view.signal.empty());
        EXPECT_TRUE(host.view.statusText.empty());
        EXPECT_FALSE(host.view.levelBar.has_value());
        EXPECT_FALSE(host.view.outputBar.has_value());
        EXPECT_FALSE(host.view.lowAlarm.colour.has_value());
        EXPECT_TRUE(host.EditText(ControllerEdit::Output).empty());
        LiveCycle(model);
        EXPECT_TRUE(host.view.position.empty());

        ASSERT_NO_FATAL_FAILURE(RestoreLine(Kind()));
        ClearHeard();
        host.calls.clear();
        const auto back = [&] { return model.Mode() != kModeCommLost; };
        CycleUntil(model, back, false);
        EXPECT_EQ(model.Mode(), startMode);
        EXPECT_FALSE(model.LineLost());
        EXPECT_FALSE(host.view.position.empty());
        EXPECT_TRUE(host.view.levelBar.has_value());
        // Connected again (command 0), then the configuration read.
        const std::vector<int> heard = HeardCommands();
        const auto connect = std::find(heard.begin(), heard.end(), 0);
        ASSERT_NE(connect, heard.end());
        EXPECT_NE(std::find(connect, heard.end(), 12), heard.end());
        EXPECT_NE(std::find(connect, heard.end(), 15), heard.end());
    };
    ASSERT_EQ(m_startup.Run(std::vector<std::string>{"orlent-38900", "-p000701200P"}), 0);
    EXPECT_EQ(m_startup.sheets, 1);
}

// Another transmitter answers where the lost one was (the loop's device was exchanged): the
// Monitor polls its own device's long address, which the other one does not answer, so the page
// keeps its lost-communication look and shows none of the other device's values. Once the
// program's own device answers again, it comes back as above.
TEST_P(LevelLineLossTest, AnotherDeviceOnTheReturnedLineIsNeverShownAsTheProgramsOwn) {
    ASSERT_NO_FATAL_FAILURE(StartLine(LevelSimDevice::Standard));
    const bool busyBetween = GetParam().loss == LevelLoss::SilentWhileTheServerIsBusy;
    m_startup.sheet = [&] {
        test::RecordingMonitorHost host;
        LevelMonitorModel model(host);
        model.Initialise();
        LiveCycle(model);
        ASSERT_EQ(model.ShownMode(), kLevelModeNormal);
        LoseLine(Kind());
        const auto lost = [&] { return model.ShownMode() == kModeCommLost; };
        ASSERT_EQ(CycleUntil(model, lost, busyBetween), kLostCycles);

        std::uint32_t ownId = 0;
        m_line.EditDevice(0, [&](kv::hartsim::SimDevice& device) {
            ownId = device.State().deviceId;
            device.State().deviceId = ownId ^ 0x5A5A5AU;
        });
        ASSERT_NO_FATAL_FAILURE(RestoreLine(Kind()));
        ClearHeard();
        host.calls.clear();
        for (int cycle = 0; cycle < kLostCycles; ++cycle) {
            LiveCycle(model);
        }
        EXPECT_EQ(model.ShownMode(), kModeCommLost);
        EXPECT_EQ(host.modeText, "Communication Lost");
        EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "ShowValues(poll)"), 0);
        EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "ShowValues"), 0);
        EXPECT_FALSE(HeardCommands().empty()) << "the Monitor went on polling the line";

        m_line.EditDevice(0,
                          [&](kv::hartsim::SimDevice& device) { device.State().deviceId = ownId; });
        const auto back = [&] { return model.ShownMode() != kModeCommLost; };
        CycleUntil(model, back, false);
        EXPECT_EQ(model.ShownMode(), kLevelModeNormal);
    };
    ASSERT_EQ(m_startup.Run(std::vector<std::string>{"orlent-38900", "-p000701200P"}), 0);
    EXPECT_EQ(m_startup.sheets, 1);
}

const LevelLossCase kLevelLossCases[] = {
    {"Silent", LevelLoss::Silent},
    {"Pulled", LevelLoss::Pulled},
    // Time-outs and the server's busy answers alternate: the busy ones are no sign of a device.
    {"SilentWhileTheServerIsBusy", LevelLoss::SilentWhileTheServerIsBusy},
};

INSTANTIATE_TEST_SUITE_P(Losses, LevelLineLossTest, ::testing::ValuesIn(kLevelLossCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kv::level38900::level_startup_sim_test
