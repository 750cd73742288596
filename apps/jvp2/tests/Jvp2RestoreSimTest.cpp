// The device data file's restore through the real HART I/O server on a pseudo-terminal to the
// simulated JVP2, on the frame log: the mode commands around the pages' writes by the device's
// mode (the writes wait until the device is in setup), a device or page that refuses, the
// line's faults and a line that vanishes. The windowless pages here send one setup-mode write
// each (Configure 175, Calibrate 173), as the program's own pages will send theirs.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "DataFileVariants.h"
#include "Jvp2Model.h"
#include "QueuedChooser.h"
#include "PallasWire.h"
#include "StartupTestSupport.h"
#include "datafile/DataFileSteps.h"
#include "datafile/Jvp2DataFiles.h"
#include "helpers/Jvp2Bound.h"
#include "helpers/Jvp2CommandData.h"
#include "io/ProcessHartIO.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/hartio/IKVHartIO.h"
#include "kv/hartsim/FaultInjector.h"
#include "kv/hartsim/LineSimulator.h"
#include "kv/platform/Clock.h"
#include "kv/platform/ScopedClockRate.h"
#include "sheet/Jvp2SheetRoutines.h"
#include "startup/Jvp2Globals.h"
#include "startup/Jvp2Startup.h"

namespace kv::jvp2::jvp2_restore_sim_test {
namespace {

using kv::hartsim::Fault;
using kv::hartsim::FaultKind;

constexpr int kRead = 249;
// The clock's rate while the test waits for the device to settle with nothing on the line.
constexpr double kSettleSpeedUp = 50.0;
constexpr int kManual = 135;
constexpr int kSetup = 150;
constexpr int kOperating = 153;
constexpr int kConfigureWrite = 175;
constexpr int kTuningWrite = 173;

// A page without a window whose write is one setup-mode command; `refuses` makes it report a
// write that was not taken without sending.
class SendingPage final : public EditPageHooks {
public:
    SendingPage(int command, bool refuses) : m_command(command), m_refuses(refuses) {}

    bool ValidateEntries() override { return true; }
    bool IsModified() const override { return false; }
    void StoreVariables() override {}
    bool WriteToDevice() override {
        if (m_refuses) {
            return false;
        }
        CmdCtrlBlock block(1, 1);
        const KvComPtr<IKVHartIO> server = kv::devframework::ProcessHartIO();
        return server->HartCmd(m_command, &block) >= 0 && block.IsResponseOk();
    }
    void LoadDeviceValues() override {}
    void EnableControls(bool) override {}
    void ReadInfoFields() override {}

private:
    int m_command;
    bool m_refuses;
};

struct RestoreCase {
    const char* name;
    std::uint8_t mode;  // the device's at power-up
    bool deviceFailure;
    bool pageRefuses;
    std::vector<Fault> faults;  // from the restore's first exchange on
    bool lineVanishes;
    std::vector<int> commands;  // on the wire, a request's retries and repeats once
    bool restored;
    bool toldIncomplete;
};

class Jvp2RestoreSimTest
    : public kv::appkit::test::StartupSimTest<kv::appkit::test::SheetStartup<Jvp2Startup>,
                                              RestoreCase> {
protected:
    void StartLine(const RestoreCase& c) {
        kv::hartsim::Jvp2Options options;
        options.mode = c.mode;
        options.deviceFailure = c.deviceFailure;
        m_line.AddDevice(kv::hartsim::Jvp2DeviceState(options, 0));
        m_model = kv::hartsim::Jvp2Model::Install(m_line, 0, options);
        m_line.SetLogSink([this](const kv::hartsim::FrameLogEntry& entry) {
            if (entry.direction == kv::hartsim::Direction::Received) {
                const std::lock_guard guard(m_wireMutex);
                m_frames.push_back(entry.bytes);
            }
        });
        ServeLine();
    }

    // What the Monitor does first: the identity, then the device's own table.
    static void ConnectAsTheMonitor() {
        const KvComPtr<IKVHartIO> server = kv::devframework::ProcessHartIO();
        ASSERT_TRUE(server);
        std::int16_t error = 0;
        std::int16_t status = 0;
        ASSERT_EQ(server->Connect(&error, &status), S_OK);
        CmdCtrlBlock block(1, 0);
        ASSERT_EQ(server->HartCmd(0, &block), S_OK);
        PostProcessCommandData(0);
        Jvp2Globals& g = Jvp2();
        const auto tx = Bound<std::uint8_t>("TXRev");
        const auto sw = Bound<std::uint8_t>("SWRev");
        g.firmwareNumber = static_cast<std::uint16_t>(g.hwRevisionNumber * 10000 + tx * 100 + sw);
        ASSERT_EQ(server->SetDeviceType(kDeviceCode, g.hwRevisionNumber, tx, sw), S_OK);
        BindDeviceParameters(*server);
    }

    // The requests since the last clear, a retry or a repeated read once.
    std::vector<int> Commands() {
        const std::lock_guard guard(m_wireMutex);
        std::vector<int> commands;
        for (std::size_t i = 0; i < m_frames.size(); ++i) {
            if (i == 0 || !kv::pallas::test::SameRequest(m_frames[i], m_frames[i - 1])) {
                commands.push_back(kv::pallas::test::DecodeRequest(m_frames[i]).command);
            }
        }
        return commands;
    }
    void ClearWire() {
        const std::lock_guard guard(m_wireMutex);
        m_frames.clear();
    }
    // The device's mode as it reports it once its last mode command has taken effect (a
    // second after the command) and a delayed answer it still owed is over. Nothing is on the
    // line meanwhile: the wait runs on a faster clock.
    int DeviceModeSettled(const RestoreCase& c) {
        std::chrono::milliseconds settle{1500};
        for (const Fault& fault : c.faults) {
            if (fault.kind == FaultKind::Delayed) {
                settle = std::max(settle, fault.delay + std::chrono::milliseconds{1500});
            }
        }
        {
            const kv::platform::ScopedClockRate idle{m_clock, kSettleSpeedUp};
            kv::platform::Sleep(settle);
        }
        CmdCtrlBlock block(1, 0);
        const KvComPtr<IKVHartIO> server = kv::devframework::ProcessHartIO();
        if (server->HartCmd(kRead, &block) < 0 || !block.IsResponseOk()) {
            return -1;
        }
        return Bound<std::uint8_t>("Mode");
    }

    std::shared_ptr<kv::hartsim::Jvp2Model> m_model;
    std::mutex m_wireMutex;  // guards m_frames
    std::vector<std::vector<std::uint8_t>> m_frames;
};

TEST_P(Jvp2RestoreSimTest, TheModeCommandsGoAroundThePagesWrites) {
    const RestoreCase& c = GetParam();
    StartLine(c);
    bool restored = false;
    bool thrown = false;
    int finalMode = 0;
    std::vector<int> seen;
    m_startup.sheet = [&] {
        ASSERT_NO_FATAL_FAILURE(ConnectAsTheMonitor());
        Jvp2DataFileHooks hooks;
        hooks.windowlessPage = [&c](Jvp2Page page) -> std::unique_ptr<EditPageHooks> {
            return std::make_unique<SendingPage>(
                page == Jvp2Page::Configure ? kConfigureWrite : kTuningWrite,
                c.pageRefuses && page == Jvp2Page::Calibrate);
        };
        ClearWire();
        m_line.ScriptFaults(0, c.faults);
        if (c.lineVanishes) {
            StopLine();
        }
        try {
            restored = RestoreDeviceData(hooks);
        } catch (const std::exception&) {
            thrown = true;
        }
        seen = Commands();
        if (!c.lineVanishes) {
            finalMode = DeviceModeSettled(c);
        }
    };

    EXPECT_EQ(m_startup.Run(std::vector<std::string>{"orlent-jvp2", "-p000701200P"}), 0);
    EXPECT_EQ(seen, c.commands);
    EXPECT_EQ(restored, c.restored);
    EXPECT_FALSE(thrown && c.restored);
    if (!c.lineVanishes) {
        EXPECT_EQ(finalMode, c.mode) << "the device is back in its mode";
    }
    const std::vector<std::string> texts = BoxTexts();
    const bool told =
        std::find(texts.begin(), texts.end(), kv::appkit::kRestoreIncompleteText) != texts.end();
    EXPECT_EQ(told, c.toldIncomplete) << "a write not taken is told, never reported as done";
}

const std::vector<int> kFromOperating = {kRead,           kManual,      kSetup,  kRead,
                                         kConfigureWrite, kTuningWrite, kManual, kOperating};

const RestoreCase kRestoreCases[] = {
    {"Operating", 3, false, false, {}, false, kFromOperating, true, false},
    {"Manual",
     4,
     false,
     false,
     {},
     false,
     {kRead, kSetup, kRead, kConfigureWrite, kTuningWrite, kManual},
     true,
     false},
    {"Setup", 5, false, false, {}, false, {kRead, kConfigureWrite, kTuningWrite}, true, false},
    // A refused page write: the other write still goes and the mode goes back.
    {"PageRefuses",
     3,
     false,
     true,
     {},
     false,
     {kRead, kManual, kSetup, kRead, kConfigureWrite, kManual, kOperating},
     false,
     true},
    // A device in failure mode refuses setup: nothing is written, the way back is still sent.
    {"DeviceFailure", 8, true, false, {}, false, {kRead, kSetup, kManual}, false, true},
    // The server's retries ride out a busy device, a stray reply and a lost one.
    {"Busy", 3, false, false, {{FaultKind::Busy}}, false, kFromOperating, true, false},
    {"WrongAddress",
     3,
     false,
     false,
     {{FaultKind::WrongAddress}},
     false,
     kFromOperating,
     true,
     false},
    {"NoReply", 3, false, false, {{FaultKind::NoReply}}, false, kFromOperating, true, false},
    // A late reply leaves the mode unknown: nothing is written. The answer stays far beyond the
    // server's tries, however long a loaded machine makes them.
    {"Delayed",
     3,
     false,
     false,
     {{.kind = FaultKind::Delayed, .delay = std::chrono::seconds{20}}},
     false,
     {kRead},
     false,
     false},
    // The line vanishes: nothing reaches the device, nothing is reported as done.
    {"LineVanishes", 3, false, false, {}, true, {}, false, false},
};

INSTANTIATE_TEST_SUITE_P(Modes, Jvp2RestoreSimTest, ::testing::ValuesIn(kRestoreCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Restore JVP Data's path (the load, the writes only after a load) with a file saved from the
// device and its damaged copies: only the whole file puts frames on the line; every other copy is
// refused with a message naming the file.
class Jvp2RestoreFileTest : public Jvp2RestoreSimTest {};

TEST_P(Jvp2RestoreFileTest, OnlyAWholeFileIsWrittenToTheDevice) {
    const RestoreCase& c = GetParam();
    StartLine(c);
    const std::string path = (m_scratch.Root() / "cut.dp1").string();
    struct Seen {
        std::string name;
        bool whole;
        int loaded;
        bool restored;
        std::vector<int> commands;
        std::vector<std::string> texts;
    };
    std::vector<Seen> seen;
    m_startup.sheet = [&] {
        ASSERT_NO_FATAL_FAILURE(ConnectAsTheMonitor());
        kv::appkit::test::QueuedChooser saveChooser;
        saveChooser.Queue(path);
        Jvp2DataFileHooks save;
        save.chooser = saveChooser.Chooser();
        ASSERT_EQ(SaveDeviceDataFile(save), 1);
        const std::string whole = kv::appkit::test::ReadTextFile(path);
        for (const auto& variant : kv::appkit::test::DataFileVariants(whole, "P", "Tag")) {
            kv::appkit::test::WriteTextFile(path, variant.text);
            kv::appkit::test::QueuedChooser chooser;
            chooser.Queue(path);
            Jvp2DataFileHooks hooks;
            hooks.chooser = chooser.Chooser();
            hooks.windowlessPage = [](Jvp2Page page) -> std::unique_ptr<EditPageHooks> {
                return std::make_unique<SendingPage>(
                    page == Jvp2Page::Configure ? kConfigureWrite : kTuningWrite, false);
            };
            const std::size_t boxes = BoxTexts().size();
            ClearWire();
            Seen result{variant.name, variant.whole, LoadDeviceDataFile(hooks, false), false,
                        {}, {}};
            if (result.loaded == 1) {
                result.restored = RestoreDeviceData(hooks);
            }
            result.commands = Commands();
            const std::vector<std::string> texts = BoxTexts();
            result.texts.assign(texts.begin() + static_cast<std::ptrdiff_t>(boxes), texts.end());
            seen.push_back(std::move(result));
        }
    };

    EXPECT_EQ(m_startup.Run(std::vector<std::string>{"orlent-jvp2", "-p000701200P"}), 0);
    ASSERT_EQ(seen.size(), 6U);
    for (const Seen& s : seen) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(s.loaded == 1, s.whole);
        EXPECT_EQ(s.restored, s.whole);
        EXPECT_EQ(s.commands, s.whole ? kFromOperating : std::vector<int>{})
            << "frames only for a whole file";
        if (!s.whole) {
            ASSERT_FALSE(s.texts.empty()) << "the user is told";
            if (s.name != "garbage") {
                EXPECT_NE(s.texts.back().find(path), std::string::npos) << s.texts.back();
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(FromOperating, Jvp2RestoreFileTest,
                         ::testing::Values(kRestoreCases[0]),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kv::jvp2::jvp2_restore_sim_test
