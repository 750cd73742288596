// Orlent JVP2's automatic backup of "Create Report & Backup" in a scratch temporary folder: the
// file's name (safe tag, zero-padded time, ".dp2"), its header and fixed values at firmware
// 10201 (every key) and 10200 (nothing after DeadZone), the device's own position times and dead
// zone with the bound variables unchanged, the device data file's load reading it back, the
// report's reads first and the name from the tag they gave, a file that cannot be written
// failing the task's outcome and leaving nothing, and a link or another user's file planted at
// the name refused (BackupFileFixture.h).

#include "setup/Jvp2BackupFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "BackupFileFixture.h"
#include "datafile/BoundDataKeys.h"
#include "datafile/Jvp2DataFiles.h"
#include "datafile/Jvp2DataKeys.h"
#include "datafile/KeyedDataFile.h"
#include "helpers/Jvp2Bound.h"
#include "kv/platform/KvComError.h"
#include "kv/rc/ProgramTexts.h"
#include "settings/ProductSettings.h"
#include "startup/Jvp2Globals.h"

namespace kv::jvp2::backup_file_test {
namespace {

namespace df = kv::devframework;

// Splits the number into the revisions it is composed of: 10201 gives hardware 1, TXRev 2 and
// SWRev 1, while 10200 differs only in SWRev 0.
void SetDevice(int firmware) {
    Jvp2Globals& g = Jvp2();
    const auto hw = static_cast<std::uint8_t>(firmware / 10000);
    SetBound<std::uint8_t>("MfgID", 101);
    SetBound<std::uint8_t>("DeviceType", 201);
    g.boundValues.DeviceID = 0x00C901;
    // The bound byte holds the hardware revision three bits up, so revision 1 is stored as 8. The
    // backup's HWRev key is expected to show 1, the shifted-down value.
    g.boundValues.HWRev = static_cast<std::uint8_t>(hw << 3);
    g.hwRevisionNumber = hw;
    SetBound<std::uint8_t>("TXRev", static_cast<std::uint8_t>(firmware / 100 % 100));
    SetBound<std::uint8_t>("SWRev", static_cast<std::uint8_t>(firmware % 100));
    SetBound<std::uint8_t>("CmdRev", 5);
    g.firmwareNumber = static_cast<std::uint16_t>(firmware);
    kv::appkit::PutBoundFieldText(Jvp2BoundSlot("Tag"), "FV/101");
    SetBound<std::uint8_t>("FaultCode4", 0x09);
    SetBound<float>("Temp", 21.5F);
    SetBound<std::uint16_t>("ResponseOpen", 12);
    // These differ from the 7.0 seconds set below, so the expected keys 48 and -24 show that the
    // file takes the device's values.
    SetBound<std::int16_t>("PositionTime1", 48);
    SetBound<std::int16_t>("PositionTime2", -24);
    g.positionTime1Sec = 7.0F;  // the page's value: not what the device holds
    g.boundValues.DeadZone = 100;
    SetBound<std::uint8_t>("PresUnits", 6);
    SetBound<std::uint8_t>("OptionConfig", 0x01);
    SetBound<float>("Pres", 12.5F);
    SetBound<float>("HighPressureActual", 19.5F);
    SetBound<float>("PresSlope", 0.0041F);
}

// Runs the backup against the process-wide globals, with the device's reads and the report
// replaced by functions that count their calls.
class Jvp2BackupFileTest : public kv::appkit::test::BackupFileFixture {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(kv::rc::LoadProgramTexts("jvp2", error)) << error;
        // The globals outlive a test, so each test starts by resetting them and registering the
        // program again; SetDevice then fills in the values.
        ResetJvp2();
        RegisterJvp2Application();
        df::SetSettingsPath(df::DefaultSettingsPath());
        std::filesystem::create_directories(df::DefaultSettingsPath().parent_path());
        // The signature records are not among the fields ResetJvp2 assigns, so they are emptied
        // separately.
        Jvp2SignatureRecords() = {};
        Jvp2().frameworkGlobals.Offline = 1;
    }

    // The defaults give a backup that succeeds. A test passes a counter for the reads, 0 for a
    // report that was not made, or a function that acts while the device is being read, for
    // example by changing the tag or throwing.
    kv::appkit::BackupOutcome Backup(int* reads = nullptr, int report = 1,
                                     const std::function<void()>& deviceRead = {}) {
        kv::appkit::ProcedureBackupHooks hooks = Jvp2BackupHooks(
            [reads, deviceRead] {
                if (reads != nullptr) {
                    // Counted before deviceRead runs, so a read that throws is counted as well.
                    ++*reads;
                }
                if (deviceRead) {
                    deviceRead();
                }
            },
            [this, report] {
                ++m_reports;
                return report;
            });
        // A fixed time makes the file's name predictable, so Expected() can be compared with the
        // outcome's path.
        hooks.now = SavingTime;
        return kv::appkit::WriteProcedureBackup(hooks);
    }
    std::filesystem::path Expected() const { return Named("FV_101"); }
    int m_reports = 0;
};

struct KeyCase {
    const char* key;
    const char* at10201;
    const char* at10200;
};

TEST_F(Jvp2BackupFileTest, FixedSamplesAt10201And10200) {
    const KeyCase keys[] = {
        {"Tag", "FV/101", "FV/101"},
        {"HWRev", "1", "1"},
        {"CMDRev", "5", "5"},
        {"DeviceType", "201", "201"},
        {"FaultCode4", "9", "9"},
        {"PosErrorTime", "48", "48"},
        {"PosErrorFailTime", "-24", "-24"},
        {"DeadZone", "100", "100"},
        {"PresUnits", "6", "<none>"},
        {"HighPressureActual", "19.500000", "<none>"},
        {"ConfigOption", "1", "<none>"},
        {"Switch1Dir", "<none>", "<none>"},
        {"OpenStopAdj", "<none>", "<none>"},
    };
    // The two numbers lie on either side of the step at which the keys after DeadZone appear:
    // PresUnits is 6 at 10201 and absent at 10200.
    for (const int firmware : {10201, 10200}) {
        SCOPED_TRACE(firmware);
        SetDevice(firmware);
        int reads = 0;
        const kv::appkit::BackupOutcome outcome = Backup(&reads);
        EXPECT_TRUE(outcome.written);
        EXPECT_TRUE(outcome.reported);
        EXPECT_EQ(reads, 1) << "the report's reads refresh the values first";
        EXPECT_EQ(std::filesystem::path(outcome.path), Expected());
        EXPECT_EQ(Key(outcome.path, "TYPE", "Device"), "JVP2.0");
        for (const KeyCase& k : keys) {
            SCOPED_TRACE(k.key);
            EXPECT_EQ(Key(outcome.path, "DATA", k.key), firmware == 10201 ? k.at10201 : k.at10200);
        }
        EXPECT_FLOAT_EQ(Jvp2().positionTime1Sec, 7.0F) << "the page's value unchanged";
        EXPECT_EQ(Bound<std::int16_t>("PositionTime1"), 48);
        // Both rounds use the same tag and time and so the same name; removing the file keeps the
        // second round from meeting the first one's.
        std::filesystem::remove(outcome.path);
    }
}

TEST_F(Jvp2BackupFileTest, TheDataFilesLoadReadsTheBackupBack) {
    SetDevice(10201);
    const kv::appkit::BackupOutcome outcome = Backup();
    ASSERT_TRUE(outcome.written);
    // The reset wipes what SetDevice stored, so the values checked below can only come from the
    // file.
    ResetJvp2();
    RegisterJvp2Application();
    Jvp2().frameworkGlobals.Offline = 1;
    Jvp2DataFileHooks hooks;
    // Answers the file choice with the backup's path, so no dialog is needed.
    hooks.chooser = [&](const kv::appkit::FileChoice&) -> std::optional<std::string> {
        return outcome.path;
    };
    ASSERT_EQ(LoadDeviceDataFile(hooks, false), 1);
    // Only the six characters of the tag are compared; what follows them in the 12-byte variable
    // is left open.
    EXPECT_EQ(Jvp2().parameters.Text("Tag").substr(0, 6), "FV/101");
    // The reset left this at 0, so the load itself has to set it.
    EXPECT_EQ(Jvp2().firmwareNumber, 10201);
    EXPECT_EQ(Bound<std::uint8_t>("FaultCode4"), 0x09);
    EXPECT_EQ(Bound<std::int16_t>("PositionTime2"), -24);
    EXPECT_FLOAT_EQ(Bound<float>("HighPressureActual"), 19.5F);
    EXPECT_EQ(Jvp2().boundValues.DeadZone, 100);
}

TEST_F(Jvp2BackupFileTest, AFileThatCannotBeWrittenOrNoReportFailsTheOutcome) {
    SetDevice(10201);
    // A report result of 0 fails only the reported half of the outcome; the file is still written.
    const kv::appkit::BackupOutcome unreported = Backup(nullptr, 0);
    EXPECT_TRUE(unreported.written);
    EXPECT_FALSE(unreported.reported);
    // Frees the name, because the next check needs a folder standing at that same path.
    std::filesystem::remove(unreported.path);
    ExpectAFolderAtTheNameFails([this] { return Backup(); }, Expected());
}

TEST_F(Jvp2BackupFileTest, APlantedLinkOrHardLinkIsRefused) {
    SetDevice(10201);
    // The backup is passed as a function so that the fixture can plant the links first and run it
    // afterwards.
    ExpectPlantedLinksRefused([this] { return Backup(); }, Expected());
}

TEST_F(Jvp2BackupFileTest, AnotherUsersFileAtTheNameIsRefused) {
    SetDevice(10201);
    ExpectAnotherUsersFileRefused([this] { return Backup(); }, Expected());
}

TEST_F(Jvp2BackupFileTest, TheFileIsNamedAfterTheTagTheDeviceGave) {
    SetDevice(10201);
    const kv::appkit::BackupOutcome outcome =
        Backup(nullptr, 1, [] { kv::appkit::PutBoundFieldText(Jvp2BoundSlot("Tag"), "PV7"); });
    ASSERT_TRUE(outcome.written);
    EXPECT_EQ(std::filesystem::path(outcome.path), Named("PV7"));
    EXPECT_EQ(Key(outcome.path, "DATA", "Tag"), "PV7");
    EXPECT_FALSE(std::filesystem::exists(Expected()));
}

// The report would show the values from before the reads as the file would: neither is made,
// so the row fails.
TEST_F(Jvp2BackupFileTest, ReadsThatBrokeOffMakeNeitherTheFileNorTheReport) {
    SetDevice(10201);
    const kv::appkit::BackupOutcome outcome =
        Backup(nullptr, 1, [] { throw KvComError(E_FAIL, "the line is gone"); });
    EXPECT_FALSE(outcome.written);
    EXPECT_FALSE(outcome.reported);
    EXPECT_EQ(m_reports, 0) << "no report from the values held before";
    EXPECT_TRUE(std::filesystem::is_empty(m_temp));
}

TEST_F(Jvp2BackupFileTest, AWriteThatFailsLeavesNoFile) {
    SetDevice(10201);
    kv::appkit::ProcedureBackupHooks hooks = Jvp2BackupHooks({}, {});
    hooks.now = SavingTime;
    hooks.writeKeys = [](const std::string& path) {
        // The keys are really written before the throw, so there is data on disk to remove;
        // throwing at once would not test the removal.
        WriteJvp2DataKeys(path);
        throw kv::appkit::DataFileWriteError(path);
    };
    const kv::appkit::BackupOutcome outcome = kv::appkit::WriteProcedureBackup(hooks);
    EXPECT_FALSE(outcome.written);
    EXPECT_FALSE(outcome.reported);
    EXPECT_TRUE(std::filesystem::is_empty(m_temp)) << "neither the file nor its temporary one";
}

}  // namespace
}  // namespace kv::jvp2::backup_file_test
