#include "startup/LevelStartup.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Level38900Model.h"
#include "PallasModel.h"
#include "PallasWire.h"
#include "StartupTestSupport.h"
#include "device/CHartDevice.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/hartsim/FaultInjector.h"
#include "kv/hartsim/FrameLog.h"
#include "kv/hartsim/LineSimulator.h"
#include "settings/ProductSettings.h"
#include "startup/PallasGlobals.h"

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

class LevelStartupSimTest : public kv::appkit::test::StartupSimTest<SimLevelStartup, LevelSimCase> {
protected:
    LevelStartupSimTest() { m_startup.SetDefinitionFolder(KV_DEVICES_FOLDER); }
    // The line's log sink writes to the frames below.
    ~LevelStartupSimTest() override { StopLine(); }

    void StartLine(LevelSimDevice device) {
        if (device == LevelSimDevice::Pallas) {
            using Variant = kv::hartsim::PallasOptions::Variant;
            m_line.AddDevice(kv::hartsim::PallasDeviceState(Variant::Pallas, 0));
            kv::hartsim::PallasOptions options;
            options.joinTime = std::chrono::hours{1};
            m_pallas = kv::hartsim::PallasModel::Install(m_line, 0, options);
        } else {
            kv::hartsim::Level38900Options options;
            options.controller = device != LevelSimDevice::Standard;
            options.discreteOutputs = options.controller;
            options.secondOutput = options.controller;
            options.firmware = device == LevelSimDevice::OldController ? 10101 : 10104;
            m_line.AddDevice(kv::hartsim::Level38900DeviceState(options, 0));
            m_level = kv::hartsim::Level38900Model::Install(m_line, 0, options);
        }
        m_line.SetLogSink([this](const kv::hartsim::FrameLogEntry& entry) {
            if (entry.direction == kv::hartsim::Direction::Received) {
                const std::lock_guard guard(m_framesMutex);
                m_frames.push_back(entry.bytes);
            }
        });
        ServeLine();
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
        EXPECT_EQ(kv::pallas::Pallas().sheetTitle, "Orlent 38900 - ");
        EXPECT_EQ(kv::pallas::Pallas().offlineMode, 0);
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

}  // namespace
}  // namespace kv::level38900::level_startup_sim_test
