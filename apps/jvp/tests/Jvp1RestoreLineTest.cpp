// Orlent JVP's restore of a device data file through the real HART I/O server on the simulated
// JVP (fast clock), on the frame log: the mode commands, writes and pauses by the positioner's
// mode (Operating, Manual, Configure), the values reaching the positioner, replies lost, busy or
// from the wrong address, a write the positioner refuses (named, and the way back still taken),
// and a line gone before the restore (nothing written). Also the Monitor's Restore JVP Data with
// a file chosen: the questions, the load and the restore.

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "DataFileVariants.h"
#include "Jvp1DataFileFixture.h"
#include "QueuedChooser.h"
#include "Jvp1LineFixture.h"
#include "datafile/Jvp1DataFile.h"
#include "kv/hartsim/FaultInjector.h"
#include "kv/platform/Clock.h"
#include "kv/rc/ProgramTexts.h"
#include "startup/Jvp1Globals.h"

namespace kv::jvp::jvp1_restore_line_test {
namespace {

using kv::hartsim::Fault;
using kv::hartsim::FaultKind;
using std::chrono::milliseconds;

// The tries of a waited command on the simulated line.
constexpr int kCommandTries = 3;

// The writes and mode commands between the mode read and the way back, from Manual.
const std::vector<int> kFromManual = {249, 150, 165, 175, 172, 179, 135, 151,
                                      181, 173, 182, 135, 176, 177, 174};

std::vector<int> Wire(std::vector<int> before, std::vector<int> after) {
    std::vector<int> wire = {249};
    wire.insert(wire.end(), before.begin(), before.end());
    wire.insert(wire.end(), kFromManual.begin() + 1, kFromManual.end());
    wire.insert(wire.end(), after.begin(), after.end());
    return wire;
}

// `kind` on every try of the restore's request number `request` (0: the mode read).
std::vector<Fault> OnRequest(std::size_t request, Fault fault) {
    std::vector<Fault> faults(request, Fault{});
    faults.insert(faults.end(), kCommandTries, fault);
    return faults;
}

// The line goes at the restore's request number `request`: nothing answers that one and the
// next `count - 1` requests, each tried kCommandTries times.
std::vector<Fault> GoneFrom(std::size_t request, std::size_t count) {
    std::vector<Fault> faults(request, Fault{});
    faults.insert(faults.end(), count * kCommandTries, Fault{FaultKind::NoReply});
    return faults;
}

struct RestoreCase {
    const char* name;
    std::uint8_t mode;
    std::vector<Fault> faults = {};  // from the restore's first request on
    std::vector<int> wire;           // a request's retries once
    int endMode = 0;
    std::vector<int> refused = {};  // named in the restore's box
};

const RestoreCase kRestoreCases[] = {
    {.name = "FromOperating", .mode = 3, .wire = Wire({135}, {153}), .endMode = 3},
    {.name = "FromManual", .mode = 4, .wire = kFromManual, .endMode = 4},
    {.name = "FromConfigure", .mode = 5, .wire = Wire({135}, {150}), .endMode = 5},
    // A lost reply is sent again by the server; the restore does not notice.
    {.name = "OneReplyLost",
     .mode = 4,
     .faults = {Fault{}, Fault{FaultKind::NoReply}},
     .wire = kFromManual,
     .endMode = 4},
    // The positioner answers Configure late (a delayed response started, the answer ready by
    // the server's next try).
    {.name = "ConfigureAnsweredLate",
     .mode = 4,
     .faults = {Fault{}, Fault{.kind = FaultKind::Delayed, .delay = milliseconds{1}}},
     .wire = kFromManual,
     .endMode = 4},
    // The positioner refuses the configuration: named, and it still goes back to Operating.
    {.name = "ConfigurationRefused",
     .mode = 3,
     .faults = OnRequest(3, Fault{FaultKind::ResponseCode, 7}),
     .wire = Wire({135}, {153}),
     .endMode = 3,
     .refused = {165}},
    {.name = "CurveBusy",
     .mode = 4,
     .faults = OnRequest(4, Fault{FaultKind::Busy}),
     .wire = kFromManual,
     .endMode = 4,
     .refused = {172}},
    {.name = "RangesFromTheWrongAddress",
     .mode = 5,
     .faults = OnRequest(9, Fault{FaultKind::WrongAddress}),
     .wire = Wire({135}, {150}),
     .endMode = 5,
     .refused = {181}},
    // The line goes before the controller's writes: they and the way back to Operating are
    // named, and the positioner stays in Manual.
    {.name = "LineGoneBeforeTheController",
     .mode = 3,
     .faults = GoneFrom(13, 4),
     .wire = Wire({135}, {153}),
     .endMode = 4,
     .refused = {176, 177, 174, 153}},
};

// The request's time after the one before it.
milliseconds GapBefore(const std::vector<test::SeenRequest>& seen, std::size_t index) {
    return std::chrono::duration_cast<milliseconds>(seen[index].time - seen[index - 1].time);
}

void PrintTo(const RestoreCase& c, std::ostream* out) {
    *out << c.name;
}

class Jvp1RestoreLineTest : public test::Jvp1LineWith<RestoreCase> {
protected:
    void SetUp() override {
        m_hooks.waitCursor = [this](bool on) { m_waits.push_back(on); };
    }

    // The file's values as a load leaves them, over the connected device's identity.
    static void LoadedValues() {
        const std::uint32_t deviceId = BoundValue<std::uint32_t>("DeviceID");
        test::SetFixedValues();
        SetBoundValue<std::uint32_t>("DeviceID", deviceId);
    }
    // The positioner's mode as it reports it (its last mode command has taken effect).
    static int DeviceMode() {
        const KvComPtr<IKVHartIO> server = kv::devframework::ProcessHartIO();
        CmdCtrlBlock block(1, 0);
        if (!server || server->HartCmd(test::kCmdReadMode, &block) < 0 || !block.IsResponseOk()) {
            return -1;
        }
        return BoundValue<std::uint8_t>("Mode");
    }

    Jvp1DataFileHooks m_hooks;
    std::vector<bool> m_waits;
};

TEST_P(Jvp1RestoreLineTest, TheModesGoRoundTheWrites) {
    const RestoreCase& c = GetParam();
    kv::hartsim::JvpOptions options;
    options.mode = c.mode;
    ASSERT_NO_FATAL_FAILURE(StartLine(options));
    RunProgram([&] {
        LoadedValues();
        m_line.ScriptFaults(0, c.faults);

        EXPECT_EQ(WriteDeviceDataToDevice(m_hooks), c.refused.empty());

        EXPECT_EQ(Commands(), c.wire);
        EXPECT_EQ(DeviceMode(), c.endMode);
    });
    EXPECT_EQ(m_waits, (std::vector<bool>{true, false}));
    if (c.refused.empty()) {
        EXPECT_TRUE(BoxTexts().empty()) << BoxTexts().front();
        return;
    }
    ASSERT_EQ(BoxTexts().size(), 1U);
    EXPECT_EQ(BoxTexts()[0].rfind(kRestoreNotTakenText, 0), 0U) << BoxTexts()[0];
    for (const int command : c.refused) {
        EXPECT_NE(BoxTexts()[0].find("\r\n" + std::to_string(command) + ": "), std::string::npos)
            << BoxTexts()[0];
    }
}

INSTANTIATE_TEST_SUITE_P(Restores, Jvp1RestoreLineTest, ::testing::ValuesIn(kRestoreCases),
                         [](const auto& info) { return std::string(info.param.name); });

using Jvp1RestoreValuesTest = test::Jvp1LineOn<>;

// The loaded values reach the positioner, each write after the pause the positioner needs.
TEST_F(Jvp1RestoreValuesTest, TheValuesReachThePositionerAfterItsPauses) {
    kv::hartsim::JvpOptions options;
    options.mode = 3;
    ASSERT_NO_FATAL_FAILURE(StartLine(options));
    RunProgram([&] {
        const std::uint32_t deviceId = BoundValue<std::uint32_t>("DeviceID");
        test::SetFixedValues();
        SetBoundValue<std::uint32_t>("DeviceID", deviceId);
        // A page changed the error time: it goes in hundredths.
        Jvp1().derived.g_PositionTime1Sec = 0.75F;

        RecordWaits();
        EXPECT_TRUE(WriteDeviceDataToDevice({}));

        Device([](kv::hartsim::JvpModel& model) {
            const auto& table = model.Table();
            EXPECT_EQ(table.Float("TightShutoff"), 1.5F);
            EXPECT_EQ(table.Number("PositionTime1"), 75U);
            EXPECT_EQ(table.Number("PositionTime2"), 1500U);
            EXPECT_EQ(table.Bytes("Custom")[2], 64);
            EXPECT_EQ(table.Number("PCount"), 10U);
            EXPECT_EQ(table.Float("HighSignal"), 20.0F);
            EXPECT_EQ(table.Number("P"), 120U);
            EXPECT_EQ(table.Number("DeadZone"), 1638U);
            EXPECT_EQ(table.Float("HighPV"), 150.0F);
            EXPECT_EQ(table.Number("OutRateLimit"), 410U);
            EXPECT_EQ(table.Float("RatioGain"), 1.25F);
            EXPECT_EQ(table.Number("KP"), 150U);
        });
        const std::vector<test::SeenRequest> seen = Requests();
        ASSERT_EQ(seen.size(), 17U);
        // After 135 from Operating 2 s, after Configure 1 s, after the configuration 2 s, after
        // Manual 5 s, after Calibrate 1 s, after the tuning 1 s, after Manual 3 s, after 176 and
        // 177 2 s each, after 174 1 s.
        const std::pair<std::size_t, milliseconds> pauses[] = {
            {2, milliseconds{2000}},  {3, milliseconds{1000}},  {7, milliseconds{2000}},
            {8, milliseconds{5000}},  {9, milliseconds{1000}},  {12, milliseconds{1000}},
            {13, milliseconds{3000}}, {14, milliseconds{2000}}, {15, milliseconds{2000}},
            {16, milliseconds{1000}}};
        // Each gap on the line holds its pause (none between the writes of one step), and the
        // program waited on its clock for that pause and no more than the room above it before
        // the request (and after the last one, the way back's pause): a pause waited twice or in
        // the wrong place (1 s more at least) does not fit. Counted in the clock's time asked for,
        // not in the time that passed, which a loaded machine stretches.
        constexpr milliseconds kRoom{900};
        for (std::size_t index = 1; index <= seen.size(); ++index) {
            milliseconds pause = index == seen.size() ? milliseconds{1000} : milliseconds{0};
            for (const auto& [after, length] : pauses) {
                pause = after == index ? length : pause;
            }
            if (index < seen.size()) {
                EXPECT_GE(GapBefore(seen, index), pause) << "before request " << index;
            }
            const milliseconds waited =
                std::chrono::duration_cast<milliseconds>(m_clockWaits->WaitedAt(index));
            EXPECT_GE(waited, pause - milliseconds{1}) << "before request " << index;
            EXPECT_LT(waited, pause + kRoom) << "before request " << index;
        }
    });
    EXPECT_TRUE(BoxTexts().empty());
}

// Nothing answers: the mode read is named, nothing else is sent, and the restore ends.
TEST_F(Jvp1RestoreValuesTest, AGoneLineWritesNothing) {
    ASSERT_NO_FATAL_FAILURE(StartLine());
    RunProgram([&] {
        m_line.SetFaultRate(FaultKind::NoReply, 1.0);
        // Nothing can answer any more: the server's waits run on a faster clock.
        m_clock.SetFactor(200.0);
        EXPECT_FALSE(WriteDeviceDataToDevice({}));
        // A try lasts a few milliseconds of real time here: the device may hear the mode read
        // only after the restore gave up on it.
        ASSERT_TRUE(AwaitWire([this] { return !Commands().empty(); }))
            << "the mode read never reached the device";
        EXPECT_EQ(Commands(), std::vector<int>{249});
    });
    ASSERT_EQ(BoxTexts().size(), 1U);
    EXPECT_NE(BoxTexts()[0].find("\r\n249: "), std::string::npos) << BoxTexts()[0];
}

// Restore JVP Data's path (the load, the writes only after a load) with the sample file and its
// damaged copies: only the whole file puts frames on the line; every other copy is refused with
// a message naming the file, and the positioner keeps its values.
TEST_F(Jvp1RestoreValuesTest, OnlyAWholeFileIsWrittenToThePositioner) {
    kv::hartsim::JvpOptions options;
    options.mode = 3;
    ASSERT_NO_FATAL_FAILURE(StartLine(options));
    const std::filesystem::path path = m_scratch.Root() / "cut.dp1";
    const std::string whole = kv::appkit::test::ReadTextFile(
        std::filesystem::path(KV_JVP_TEST_DATA) / "Jvp1.dp1");
    const auto deviceTag = [this] {
        std::string tag;
        m_line.EditDevice(0, [&](kv::hartsim::SimDevice& device) { tag = device.State().tag; });
        return tag;
    };
    RunProgram([&] {
        const std::string tag = deviceTag();
        ASSERT_EQ(tag.rfind("FV-101", 0), std::string::npos);
        for (const auto& variant : kv::appkit::test::DataFileVariants(whole, "P", "Tag")) {
            SCOPED_TRACE(variant.name);
            kv::appkit::test::WriteTextFile(path, variant.text);
            kv::appkit::test::QueuedChooser chooser;
            chooser.Queue(path.string());
            Jvp1DataFileHooks hooks;
            hooks.chooser = chooser.Chooser();
            const std::size_t boxes = BoxTexts().size();
            ClearWire();

            const bool loaded = LoadDeviceDataFile(hooks);
            if (loaded) {
                EXPECT_TRUE(WriteDeviceDataToDevice(hooks));
            }

            EXPECT_EQ(loaded, variant.whole);
            EXPECT_EQ(!Commands().empty(), variant.whole) << "frames only for a whole file";
            const std::vector<std::string> texts = BoxTexts();
            if (variant.whole) {
                for (std::size_t i = boxes; i < texts.size(); ++i) {
                    EXPECT_EQ(texts[i].find(path.string()), std::string::npos) << texts[i];
                }
            } else {
                ASSERT_GT(texts.size(), boxes) << "the user is told";
                if (variant.name != "garbage") {
                    EXPECT_NE(texts.back().find(path.string()), std::string::npos) << texts.back();
                }
                EXPECT_EQ(deviceTag(), tag) << "the positioner keeps its tag";
            }
        }
    });
}

}  // namespace
}  // namespace kv::jvp::jvp1_restore_line_test
