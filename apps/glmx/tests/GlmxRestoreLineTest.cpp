// Orlent GLMX's restore of a device data file through the real HART I/O server on the simulated
// transmitter (fast clock), on the frame log: the mode commands around the pages' writes by the
// transmitter's mode (Operating, Manual, Configuration, Calibration and Diagnostic, which ends in
// Manual), the controller's writes, replies lost, busy or from the wrong address, a transmitter
// that refuses the writes, a line that vanishes; the pages read back after a restore that was not
// taken whole; the sample file restored into the transmitter. The pages here are fakes whose
// writes send a few of the real pages' commands in their modes.

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "DataFileVariants.h"
#include "GlmxDataFileFixture.h"
#include "GlmxLineFixture.h"
#include "datafile/GlmxDataFile.h"
#include "hart/TableCommand.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/hartsim/FaultInjector.h"
#include "kv/hartsim/SimDevice.h"
#include "kv/platform/Clock.h"
#include "kv/rc/ProgramTexts.h"
#include "startup/GlmxGlobals.h"
#include "values/GlmxCommandCheck.h"
#include "values/GlmxConversions.h"

namespace kv::glmx::glmx_restore_line_test {
namespace {

using kv::hartsim::Fault;
using kv::hartsim::FaultKind;
using Log = std::vector<std::string>;

const std::filesystem::path kSampleFile = std::filesystem::path(KV_GLMX_TEST_DATA) / "Glmx.dp1";

// A page whose write sends `writes` (each looked at) and whose calls are logged as
// "<name>.<call>".
template <class Base>
class FakePage : public Base {
public:
    FakePage(std::string name, std::vector<int> writes, Log& log)
        : m_name(std::move(name)), m_writes(std::move(writes)), m_log(log) {}

    void EnableControls(bool) override {}
    void ReadDeviceValues() override { m_log.push_back(m_name + ".Read"); }
    void LoadDeviceValues() override { m_log.push_back(m_name + ".Load"); }
    void ReadInfoFields() override { m_log.push_back(m_name + ".Info"); }
    bool ValidateEntries() override { return true; }
    bool IsModified() const override { return false; }
    void StoreVariables() override {}
    bool WriteToDevice() override {
        m_log.push_back(m_name + ".Write");
        GlmxCommandCheck check;
        for (const int command : m_writes) {
            CmdCtrlBlock block(1, 0);
            (void)check.Send(command, block);
        }
        if (afterWrite) {
            afterWrite();
        }
        return check.AllTaken();
    }
    void BuildToolsMenu(QMenu&) override {}

    std::function<void()> afterWrite;

private:
    std::string m_name;
    std::vector<int> m_writes;
    Log& m_log;
};

class FakeTools final : public FakePage<GlmxCalToolsHooks> {
public:
    using FakePage::FakePage;
    void ResetTools() override {}
    void EndFixedCurrentAndTrim() override {}
};

class FakeController final : public FakePage<GlmxControllerHooks> {
public:
    using FakePage::FakePage;
    void OnShown() override {}
    void ClearInitialised() override {}
    void ModeChanged(int) override {}
    void RefreshValues() override {}
};

// What the restore's pages log on a restore the transmitter took whole.
const Log kConfigurationLog = {"Config.Load",    "ConfigDB.Load", "Config.Write",
                               "ConfigDB.Write", "Config.Info",   "ConfigDB.Info"};
const Log kControllerLog = {"Controller.Load", "CtrlParam.Load"};
const Log kCalibrationLog = {"Cal.Load", "CalParam.Load", "Cal.Write",    "CalParam.Write",
                             "Cal.Info", "CalParam.Info", "CalTools.Info"};
const Log kReadBackLog = {"Config.Read", "Config.Load", "ConfigDB.Read", "ConfigDB.Load",
                          "Cal.Read",    "Cal.Load",    "CalParam.Read", "CalParam.Load"};

Log Joined(std::initializer_list<Log> parts) {
    Log all;
    for (const Log& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// The pages' writes: tag data and alarms (Configuration), displacer (Data Base), range
// (Calibration), gravities (Calibration Parameters).
const std::vector<int> kWire4 = {160, 165, 18, 133, 141, 163, 167, 156, 135, 163};

// The tries of a waited command on the simulated line.
constexpr int kCommandTries = 3;

struct RestoreCase {
    const char* name;
    kv::hartsim::GlmxOptions options;
    bool controller = false;    // the controller module is fitted
    std::vector<Fault> faults = {};  // from the restore's first request on
    bool vanishAfterConfiguration = false;
    std::vector<int> wire;     // a request's retries once
    int endMode = 0;           // the transmitter's afterwards (-1: it cannot be asked)
    std::vector<int> refused = {};  // named in the restore's message
    bool complete = false;
    Log pages;
};

kv::hartsim::GlmxOptions InMode(std::uint8_t mode) {
    kv::hartsim::GlmxOptions options;
    options.mode = mode;
    return options;
}

kv::hartsim::GlmxOptions WithController() {
    kv::hartsim::GlmxOptions options = InMode(4);
    options.controllerOption = true;
    return options;
}

kv::hartsim::GlmxOptions WriteProtected() {
    kv::hartsim::GlmxOptions options = InMode(4);
    options.writeProtected = true;
    return options;
}

std::vector<Fault> OnTheSecondRequest(FaultKind kind) {
    std::vector<Fault> faults(1 + kCommandTries, Fault{kind});
    faults[0] = Fault{};
    return faults;
}

const Log kWholeLog = Joined({kConfigurationLog, kCalibrationLog, {"Monitor.Refresh"}});

const RestoreCase kRestoreCases[] = {
    {.name = "FromOperating",
     .options = InMode(3),
     .wire = {160, 163, 165, 18, 133, 141, 163, 167, 156, 135, 163, 161},
     .endMode = 3,
     .complete = true,
     .pages = kWholeLog},
    {.name = "FromManual",
     .options = InMode(4),
     .wire = kWire4,
     .endMode = 4,
     .complete = true,
     .pages = kWholeLog},
    {.name = "FromConfiguration",
     .options = InMode(5),
     .wire = {160, 163, 165, 18, 133, 141, 163, 167, 156, 135, 163, 165},
     .endMode = 5,
     .complete = true,
     .pages = kWholeLog},
    {.name = "FromCalibration",
     .options = InMode(6),
     .wire = {160, 163, 165, 18, 133, 141, 163, 167, 156, 135, 163, 167},
     .endMode = 6,
     .complete = true,
     .pages = kWholeLog},
    // Diagnostic mode has no way back of its own: the transmitter stays in Manual.
    {.name = "FromDiagnosticEndsInManual",
     .options = InMode(7),
     .wire = {160, 163, 165, 18, 133, 141, 163, 167, 156, 135, 163},
     .endMode = 4,
     .complete = true,
     .pages = kWholeLog},
    {.name = "WithTheController",
     .options = WithController(),
     .controller = true,
     .wire = {160, 165, 18, 133, 141, 185, 187, 189, 163, 167, 156, 135, 163},
     .endMode = 4,
     .complete = true,
     .pages = Joined({kConfigurationLog, kControllerLog, kCalibrationLog, {"Monitor.Refresh"}})},
    // A lost reply is sent again by the server; the restore does not notice.
    {.name = "OneReplyLost",
     .options = InMode(4),
     .faults = {Fault{}, Fault{FaultKind::NoReply}},
     .wire = kWire4,
     .endMode = 4,
     .complete = true,
     .pages = kWholeLog},
    // Configuration mode not taken: its writes are not sent; Calibration's are, and the pages
    // read back what the transmitter holds.
    {.name = "ConfigurationBusy",
     .options = InMode(4),
     .faults = OnTheSecondRequest(FaultKind::Busy),
     .wire = {160, 165, 163, 167, 156, 135, 163},
     .endMode = 4,
     .refused = {165},
     .pages = Joined({kCalibrationLog, kReadBackLog, {"Monitor.Refresh"}})},
    {.name = "ConfigurationFromTheWrongAddress",
     .options = InMode(4),
     .faults = OnTheSecondRequest(FaultKind::WrongAddress),
     .wire = {160, 165, 163, 167, 156, 135, 163},
     .endMode = 4,
     .refused = {165},
     .pages = Joined({kCalibrationLog, kReadBackLog, {"Monitor.Refresh"}})},
    // The transmitter refuses the pages' writes; the pages have told why and read back.
    {.name = "WritesRefused",
     .options = WriteProtected(),
     .wire = kWire4,
     .endMode = 4,
     .pages = Joined({kConfigurationLog, kCalibrationLog, kReadBackLog, {"Monitor.Refresh"}})},
    // The transmitter stops answering during the configuration: the restore still tries the way
    // back (the two 163 of Manual, their tries on the log once) and names what was not taken.
    {.name = "LineVanishes",
     .options = InMode(4),
     .vanishAfterConfiguration = true,
     .wire = {160, 165, 18, 133, 141, 163},
     .endMode = -1,
     .refused = {163, 163},
     .pages = Joined({kConfigurationLog, kReadBackLog, {"Monitor.Refresh"}})},
};

void PrintTo(const RestoreCase& c, std::ostream* out) {
    *out << c.name;
}

class GlmxRestoreLineTest : public test::GlmxLineTest,
                            public ::testing::WithParamInterface<RestoreCase> {
protected:
    void SetUp() override {
        ResetGlmx();
        std::string error;
        if (kv::rc::ProgramTexts() == nullptr || kv::rc::ProgramText("sCL103").empty()) {
            ASSERT_TRUE(kv::rc::LoadProgramTexts("glmx", error)) << error;
        }
        m_hooks.chooser = m_chooser.Chooser();
        m_hooks.pages = [this] { return Pages(); };
        m_hooks.refreshMonitor = [this] { m_log.push_back("Monitor.Refresh"); };
    }
    void TearDown() override { ResetGlmx(); }

    GlmxPageSet Pages() {
        GlmxPageSet set;
        set.configuration = &m_configuration;
        set.configurationDataBase = &m_dataBase;
        set.calibration = &m_calibration;
        set.calibrationParameters = &m_calParameters;
        set.calibrationTools = &m_tools;
        if (Glmx().controllerPresent) {
            set.controller = &m_controller;
            set.controllerParameters = &m_ctrlParameters;
        }
        return set;
    }

    // What the Monitor does first: the identity, then the transmitter's own tables.
    static void ConnectAsTheMonitor(IKVHartIO& server) {
        CmdCtrlBlock block(1, 0);
        ASSERT_EQ(server.HartCmd(0, &block), S_OK);
        ASSERT_TRUE(block.IsResponseOk());
        PostProcessCommandData(0);
        ASSERT_EQ(
            server.SetDeviceType(Bound<std::uint8_t>("DeviceType"), Bound<std::uint8_t>("HWRev"),
                                 Bound<std::uint8_t>("TXRev"), Bound<std::uint8_t>("SWRev")),
            S_OK);
        BindDeviceParameters(server);
    }
    // The transmitter's mode as it reports it once its last mode command has taken effect.
    static int DeviceModeSettled(IKVHartIO& server) {
        kv::platform::Sleep(std::chrono::milliseconds{1000});
        CmdCtrlBlock block(1, 0);
        if (server.HartCmd(160, &block) < 0 || !block.IsResponseOk()) {
            return -1;
        }
        return Bound<std::uint8_t>("Mode");
    }

    Log m_log;
    FakePage<GlmxPageOps> m_configuration{"Config", {18, 133}, m_log};
    FakePage<GlmxPageOps> m_dataBase{"ConfigDB", {141}, m_log};
    FakePage<GlmxPageOps> m_calibration{"Cal", {156}, m_log};
    FakePage<GlmxPageOps> m_calParameters{"CalParam", {135}, m_log};
    FakeTools m_tools{"CalTools", {}, m_log};
    FakeController m_controller{"Controller", {}, m_log};
    FakeController m_ctrlParameters{"CtrlParam", {}, m_log};
    test::QueuedChooser m_chooser;
    GlmxDataFileHooks m_hooks;
};

TEST_P(GlmxRestoreLineTest, TheModesGoRoundThePagesWrites) {
    const RestoreCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartLine(c.options));
    if (c.vanishAfterConfiguration) {
        m_configuration.afterWrite = [this] { m_line.SetFaultRate(FaultKind::NoReply, 1.0); };
    }
    RunProgram([&](IKVHartIO& server) {
        ASSERT_EQ(m_connectError, 0);
        ASSERT_NO_FATAL_FAILURE(ConnectAsTheMonitor(server));
        Glmx().controllerPresent = c.controller;
        ClearWire();
        m_line.ScriptFaults(0, c.faults);

        EXPECT_EQ(WriteDeviceDataToDevice(m_hooks), c.complete);

        EXPECT_EQ(Commands(), c.wire);
        EXPECT_EQ(m_log, c.pages);
        EXPECT_EQ(DeviceModeSettled(server), c.endMode);
    });
    if (!c.refused.empty()) {
        ASSERT_EQ(BoxTexts().size(), 1U);
        for (const int command : c.refused) {
            EXPECT_NE(BoxTexts()[0].find("\r\n" + std::to_string(command) + ": "),
                      std::string::npos)
                << BoxTexts()[0];
        }
    } else {
        EXPECT_TRUE(BoxTexts().empty());
    }
}

// Restore GLMX Data with the sample file: the question, the load (the connected identity stays),
// and the file's values in the transmitter afterwards.
TEST_F(GlmxRestoreLineTest, TheSampleFilesValuesReachTheTransmitter) {
    kv::hartsim::GlmxOptions options = WithController();
    ASSERT_NO_FATAL_FAILURE(StartLine(options));
    RunProgram([&](IKVHartIO& server) {
        ASSERT_NO_FATAL_FAILURE(ConnectAsTheMonitor(server));
        Glmx().controllerPresent = true;
        const std::uint32_t deviceId = Bound<std::uint32_t>("DeviceID");
        m_chooser.Queue(kSampleFile.string());
        m_notifier.QueueAnswer(IDOK);

        OnRestoreGlmxData(m_hooks);

        EXPECT_EQ(Bound<std::uint32_t>("DeviceID"), deviceId);
        m_line.EditDevice(0, [](kv::hartsim::SimDevice& device) {
            EXPECT_EQ(device.State().tag, "TANK 1  ");
            EXPECT_EQ(device.State().descriptor, "TANK 1 LEVEL    ");
        });
        WithModel([](kv::hartsim::GlmxModel& model) {
            const auto& table = model.Table();
            EXPECT_EQ(table.Float("UpperAlarm"), 13.0f);
            EXPECT_EQ(table.Float("DispWt"), 3.5f);
            EXPECT_EQ(table.Float("UpperLevel"), 14.0f);
            EXPECT_EQ(table.Float("SGSer"), 0.998f);
            EXPECT_EQ(table.Number("Kp"), 115U);
            EXPECT_EQ(table.Number("OutRateLimit"), 197U);
            EXPECT_EQ(table.Float("RatioGain"), 1.25f);
        });
    });
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{std::string(kv::rc::ProgramText("sCL103"))});
}

// Restore GLMX Data with the sample file and its damaged copies: only the whole file puts frames
// on the line; every other copy is refused with a message naming the file, and the transmitter
// keeps its values.
TEST_F(GlmxRestoreLineTest, OnlyAWholeFileIsWrittenToTheTransmitter) {
    ASSERT_NO_FATAL_FAILURE(StartLine(InMode(4)));
    const std::filesystem::path path = m_scratch.Root() / "cut.dp1";
    const std::string whole = test::ReadTextFile(kSampleFile);
    RunProgram([&](IKVHartIO& server) {
        ASSERT_NO_FATAL_FAILURE(ConnectAsTheMonitor(server));
        std::string tag;
        m_line.EditDevice(0, [&](kv::hartsim::SimDevice& device) { tag = device.State().tag; });
        ASSERT_NE(tag, "TANK 1  ");
        for (const auto& variant : kv::appkit::test::DataFileVariants(whole, "Damping", "Tag")) {
            SCOPED_TRACE(variant.name);
            test::WriteTextFile(path, variant.text);
            m_chooser.Queue(path.string());
            m_notifier.QueueAnswer(IDOK);
            const std::size_t boxes = BoxTexts().size();
            ClearWire();

            OnRestoreGlmxData(m_hooks);

            EXPECT_EQ(!Commands().empty(), variant.whole) << "frames only for a whole file";
            const std::vector<std::string> texts = BoxTexts();
            ASSERT_GE(texts.size(), boxes + 1);
            std::string deviceTag;
            m_line.EditDevice(0, [&](kv::hartsim::SimDevice& device) {
                deviceTag = device.State().tag;
            });
            if (variant.whole) {
                for (std::size_t i = boxes; i < texts.size(); ++i) {
                    EXPECT_EQ(texts[i].find(path.string()), std::string::npos) << texts[i];
                }
                EXPECT_EQ(deviceTag, "TANK 1  ");
            } else {
                ASSERT_EQ(texts.size(), boxes + 2) << "the question and the refusal";
                if (variant.name != "garbage") {
                    EXPECT_NE(texts.back().find(path.string()), std::string::npos) << texts.back();
                }
                EXPECT_EQ(deviceTag, tag) << "the transmitter keeps its tag";
            }
        }
    });
}

// Without the pages whose writes it runs, the restore sends nothing and says why.
TEST_F(GlmxRestoreLineTest, NothingIsSentWithoutThePages) {
    ASSERT_NO_FATAL_FAILURE(StartLine());
    RunProgram([&](IKVHartIO& server) {
        ASSERT_NO_FATAL_FAILURE(ConnectAsTheMonitor(server));
        ClearWire();
        m_hooks.pages = [this] {
            GlmxPageSet set = Pages();
            set.calibrationParameters = nullptr;
            return set;
        };
        EXPECT_FALSE(WriteDeviceDataToDevice(m_hooks));
        EXPECT_TRUE(Commands().empty());
        EXPECT_TRUE(m_log.empty());
    });
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{kRestoreNeedsPagesText});
}

INSTANTIATE_TEST_SUITE_P(Restores, GlmxRestoreLineTest, ::testing::ValuesIn(kRestoreCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kv::glmx::glmx_restore_line_test
