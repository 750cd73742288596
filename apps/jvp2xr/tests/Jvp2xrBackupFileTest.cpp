// Orlent JVP II XR's automatic backup of "Create Report & Backup" in a scratch temporary folder:
// the whole file of an older positioner and then the report, the device data file's load reading
// it back, two backups in one second updating one file, a file that cannot be written or a report
// not made told in the outcome, and a link or another user's file planted at the name refused.

#include "report/Jvp2xrBackupFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>

#include "BackupFileFixture.h"
#include "datafile/Jvp2xrDataFiles.h"
#include "datafile/Jvp2xrDataKeys.h"
#include "datafile/KeyedDataFile.h"
#include "helpers/Jvp2xrBound.h"
#include "monitor/Jvp2xrMonitorModel.h"
#include "settings/ApplicationRegistry.h"
#include "settings/ProductSettings.h"
#include "startup/Jvp2xrGlobals.h"
#include "startup/Jvp2xrStartup.h"

namespace kv::jvp2xr::backup_file_test {
namespace {

// Clears the bound field's full width before copying, so a shorter text leaves no tail of an
// earlier one: "SECOND" over "CHECKED" would otherwise read "SECONDD". The text must fit the
// field, because the copy takes its length from the text and not from the width.
void SetText(const char* name, const std::string& text) {
    std::memset(BoundBytes(name), 0, Jvp2xr().parameters.Width(name));
    std::memcpy(BoundBytes(name), text.data(), text.size());
}

// An offline positioner of the older type, without pressure sensors, whose values touch every
// kind of key; the automatic report is counted, not made.
class Jvp2xrBackupFileTest : public kv::appkit::test::BackupFileFixture {
protected:
    // The bound values, the Monitor state and the signature records are shared by the whole test
    // process, so they are reset before Fill puts in the sample. Resetting after Fill would wipe
    // the values that the expected file is built on.
    Jvp2xrBackupFileTest() {
        ResetJvp2xr();
        ResetMonitorState();
        ReportSignatureRecords() = {};
        std::filesystem::create_directories(kv::devframework::DefaultSettingsPath().parent_path());
        kv::devframework::SetSettingsPath({});
        kv::devframework::RegisterApplication(
            {kProductSection, kProgramTitle, nullptr, nullptr, nullptr});
        // Set after ResetJvp2xr above; the load test, which resets again halfway, has to set it a
        // second time.
        Jvp2xr().frameworkGlobals.Offline = 1;
        Fill();
    }
    // Takes back the registration and clears the same shared state as the constructor, so that a
    // later test in this process does not start from the sample positioner.
    ~Jvp2xrBackupFileTest() override {
        kv::devframework::RegisterApplication({});
        ResetJvp2xr();
        ResetMonitorState();
        ReportSignatureRecords() = {};
    }

    // Writes straight into the shared bound variables. Values are chosen so that their text in
    // kSample differs from a plain copy of the bytes: 0x61 must come out as 97 and 0x123456 as
    // 1193046.
    static void Fill() {
        Jvp2xrGlobals& g = Jvp2xr();
        SetText("Tag", "FV 101  ");
        SetText("LongTag", "LONG TAG OF FV 101");
        SetText("Descriptor", "FEED VALVE");
        SetText("Message", "CHECKED");
        // The first two bytes are written as two digits each and the third counts years from 1900,
        // so 5, 3 and 109 become Date=05032009.
        BoundBytes("Date")[0] = 5;
        BoundBytes("Date")[1] = 3;
        BoundBytes("Date")[2] = 109;
        g.boundValues.AssyNumber = 654321;
        SetBound<std::uint8_t>("MfgID", 0x61);
        // The sample file has 202 here, and 202 is also what a load of the backup puts back into
        // the bound byte.
        SetBound<std::uint8_t>("DeviceType", 201);
        g.boundValues.DeviceID = 0x123456;
        g.boundValues.HWRev = 3;
        SetBound<std::uint8_t>("SWRev", 7);
        SetBound<std::uint8_t>("TXRev", 12);
        SetBound<float>("Pos", 42.5F);
        // The same value goes into current byte 1 and history byte 2, so a mix-up of the two lists
        // or a shifted index shows in the file as 26 under the wrong key.
        SetBound<std::uint8_t>("FaultCode1", 0x1A);
        SetBound<std::uint8_t>("FaultHistory2", 0x1A);
        SetBound<std::uint8_t>("Switch1Type", 5);
        SetBound<float>("Switch1Value", 12.5F);
        SetBound<std::int32_t>("Cycles", 1234567);
        SetBound<std::int16_t>("Temp", 2345);
        // Held in tenths: 23 is written as 2.300000, and the load turns that back into 23.
        SetBound<std::uint16_t>("ResponseOpen", 23);
        // Written as three decimal digits per entry without separators, so 0, 5, 255 starts the
        // text with 000005255.
        g.boundValues.Custom = {0,   5,   255, 255, 255, 255, 255, 255, 255, 255,
                                255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
        g.boundValues.Damping = 0xFFEC;  // -20
        // Raw value and percent disagree on purpose. The file must show 163, which comes from the
        // 1.0 percent; a DeadZone=1 there would mean that the raw value had been copied.
        g.boundValues.DeadZone = 1;
        g.frameworkGlobals.DeadZonePercent = 1.0F;
        SetBound<std::uint8_t>("PresUnits", 6);
        // Not zero, so that the 0 in the file proves the backup cleared it for want of a sensor.
        SetBound<float>("Pres", 5.0F);
        // Byte 0 becomes ConfigOption and the following bytes ConfigOptionEx0 onwards, so the Ex
        // number is one less than the byte index: byte 7, 0x99, is ConfigOptionEx6=153.
        BoundBytes("OptionConfig")[0] = 0x0C;
        BoundBytes("OptionConfig")[7] = 0x99;
        kv::appkit::SignatureSummary& current = ReportSignatureRecords().current;
        current.signature.fill(9);
        current.lowerSpringRange = 2500;
        current.upperSpringRange = 7500;
        current.speed = 8;
        // Differs from the current speed of 8, while the saved speed stays 0, so a swap among the
        // three records would change the file.
        ReportSignatureRecords().baseline.speed = 1;
        Monitor().pressureSlope = 0.004F;
    }

    // Runs one backup with a fixed clock and a counting report hook. The fixed clock keeps the
    // Time key constant and makes repeated calls fall in the same second.
    BackupOutcome Backup() {
        BackupHooks hooks;
        hooks.now = SavingTime;
        hooks.createAutoReport = [this] {
            ++m_reports;
            // The hook's result decides outcome.reported: 1 stands for a report that was made, 0
            // for one that was not.
            return m_reportMade;
        };
        return WriteBackupFile(hooks);
    }
    // The name is built from the tag "FV 101  ": the inner blank becomes an underscore and the
    // trailing blanks are dropped.
    std::filesystem::path Expected() const { return Named("FV_101"); }

    int m_reports = 0;
    int m_reportMade = 1;
};

// The whole file: [TYPE], then [DATA] in the Monitor's order without the long tag; the older
// type recorded as this one's, the fault bytes in decimal, the dead zone from its percent and
// the pressure 0 without a sensor.
const char* const kSample = R"([TYPE]
Device=JVP2A.0
TXRev=12
HWRev=3
SWRev=7
Time=030520091407
[DATA]
Tag="FV 101  "
Descriptor="FEED VALVE"
Date=05032009
Message="CHECKED"
AssemblyNumber=654321
MfgID=97
DeviceType=202
DeviceID=1193046
HWRev=3
SWRev=7
TXRev=12
PollingAddress=0
Position=42.500000
Signal=0.000000
SignalPercent=0.000000
Config1=0
Config2=0
Config3=0
Config4=0
FaultCode1=26
FaultCode2=0
FaultCode3=0
FaultCode4=0
FaultCode5=0
FaultCode6=0
FaultCodeHistory1=0
FaultCodeHistory2=26
FaultCodeHistory3=0
FaultCodeHistory4=0
FaultCodeHistory5=0
FaultCodeHistory6=0
Switch1Type=5
Switch1Value=12.500000
Switch1Dir=0
Switch2Type=0
Switch2Value=0.000000
Switch2Dir=0
Switch1=0
Switch2=0
Travel=0
TimeClosed=0
TimeOpen=0
TimeNearClosed=0
Cycles=1234567
RawSignal=0
RawPosition=0
IPOutput=0
PositionStopLow=0
PositionStopHigh=0
LowTemperature=0
HighTemperature=0
Temperature=2345
PositionManual=0.000000
ResponseOpen=2.300000
ResponseClosed=0.000000
TSValue=0.000000
LLSValue=0.000000
ULSValue=0.000000
BumplessSpeed=0
Language=0
CurveForge=000005255255255255255255255255255255255255255255255255255255
PosErrorBand=0.000000
PosErrorTime=0.000000
PosErrorFailTime=0.000000
PosErrorEnable=0
PosError2Enable=0
NearClosed=0.000000
LowSignal=0.000000
HighSignal=0.000000
P=0
I=0
D=0
Padjust=0
Beta=0
Damping=-20
Boost=0
PosComp=0
DeadZone=163
OpenStopAdj=0.0
LRV=0.0
URV=0.0
PresUnits=6
Pressure=0.000000
Pressure2=0.000000
Pressure3=0.000000
Pressure4=0.000000
Friction=0.000000
FLowerSpringRange=0.000000
FUpperSpringRange=0.000000
LowerSpringRange=2500
UpperSpringRange=7500
SupplyPressureF=0.000000
Speed=8
Signature=009009009009009009009009009009009009009009009009009009
SavedSignature=000000000000000000000000000000000000000000000000000000
BaselineSignature=000000000000000000000000000000000000000000000000000000
LowerSavedSpringRange=0
UpperSavedSpringRange=0
LowerBaselineSpringRange=0
UpperBaselineSpringRange=0
SavedSpeed=0
BaselineSpeed=1
ConfigOption=12
ConfigOptionEx0=0
ConfigOptionEx1=0
ConfigOptionEx2=0
ConfigOptionEx3=0
ConfigOptionEx4=0
ConfigOptionEx5=0
ConfigOptionEx6=153
PressureSlope=0.004000
PressureOffset=0.000000
)";

TEST_F(Jvp2xrBackupFileTest, WritesTheWholeFileThenTheReport) {
    const BackupOutcome outcome = Backup();
    EXPECT_TRUE(outcome.written);
    EXPECT_TRUE(outcome.reported);
    EXPECT_EQ(m_reports, 1);
    EXPECT_EQ(outcome.path, Expected().string());
    EXPECT_EQ(ReadAll(Expected()), kSample);
    // The values the file was made from stay in the bound variables.
    EXPECT_EQ(Jvp2xr().boundValues.DeadZone, 163);
    // Fill set 5.0, so the backup changes the bound pressure itself and not just the text it
    // writes.
    EXPECT_EQ(Bound<float>("Pres"), 0.0F);
    EXPECT_TRUE(m_notifier.Boxes().empty());
}

TEST_F(Jvp2xrBackupFileTest, TheDataFileLoadReadsTheBackupBack) {
    const BackupOutcome outcome = Backup();
    ASSERT_TRUE(outcome.written);
    // Wipes the sample after the backup, so that each value checked below has to come out of the
    // file.
    ResetJvp2xr();
    ReportSignatureRecords() = {};
    Jvp2xr().frameworkGlobals.Offline = 1;
    DataFileHooks hooks;
    hooks.chooser = [&](const kv::appkit::FileChoice&) -> std::optional<std::string> {
        return outcome.path;
    };
    ASSERT_EQ(LoadDeviceDataFile(hooks, false), 1);
    EXPECT_EQ(Jvp2xr().parameters.Text("Tag"), "FV 101  ");
    // The backup has no key for the long tag, so the load cannot bring back "LONG TAG OF FV 101"
    // and the field reads "N/A".
    EXPECT_EQ(Jvp2xr().parameters.Text("LongTag"), "N/A");
    EXPECT_EQ(Jvp2xr().parameters.Text("Descriptor"), "FEED VALVE");
    EXPECT_EQ(Bound<std::uint8_t>("FaultCode1"), 0x1A);
    EXPECT_EQ(Bound<std::uint8_t>("FaultHistory2"), 0x1A);
    EXPECT_EQ(Bound<std::uint8_t>("DeviceType"), 202);
    EXPECT_EQ(Jvp2xr().boundValues.Custom[1], 5);
    EXPECT_EQ(Jvp2xr().boundValues.DeadZone, 163);
    EXPECT_FLOAT_EQ(Bound<float>("Pos"), 42.5F);
    EXPECT_EQ(Bound<std::int16_t>("Temp"), 2345);
    EXPECT_EQ(Bound<std::uint16_t>("ResponseOpen"), 23);
    EXPECT_EQ(BoundByte("OptionConfig", 7), 0x99);
    const kv::appkit::SignatureSummary& current = ReportSignatureRecords().current;
    EXPECT_EQ(current.signature[17], 9);
    EXPECT_EQ(current.upperSpringRange, 7500);
    EXPECT_EQ(current.speed, 8);
}

// Both calls see the same clock and tag and therefore the same file name. The second must replace
// the values of existing keys instead of appending a second set or making another file.
TEST_F(Jvp2xrBackupFileTest, TwoBackupsInOneSecondUpdateOneFile) {
    ASSERT_TRUE(Backup().written);
    SetBound<float>("Pos", 60.0F);
    SetText("Message", "SECOND");
    ASSERT_TRUE(Backup().written);
    const std::string text = ReadAll(Expected());
    EXPECT_EQ(kv::appkit::ReadDataValue(Expected(), "Position"), "60.000000");
    EXPECT_EQ(kv::appkit::ReadDataValue(Expected(), "Message"), "SECOND");
    // First and last match coincide when the key occurs once. The leading line break matters,
    // since "Position=" alone would also match inside "RawPosition=".
    EXPECT_EQ(text.find("\nPosition="), text.rfind("\nPosition=")) << "each key once";
    // Counts the entries of the scratch folder, so a second backup or a leftover working file
    // would fail the test.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_temp),
                            std::filesystem::directory_iterator{}),
              1);
}

// The helper puts a folder where the file should go. The count of 1 afterwards shows that the
// failed write did not keep the report hook from being called.
TEST_F(Jvp2xrBackupFileTest, AFileThatCannotBeWrittenIsToldAndTheReportStillRuns) {
    ExpectAFolderAtTheNameFails([this] { return Backup(); }, Expected());
    EXPECT_EQ(m_reports, 1);
}

// The backup is handed over as a callable, so that the helper can plant its links first and then
// run it.
TEST_F(Jvp2xrBackupFileTest, APlantedLinkOrHardLinkIsRefused) {
    ExpectPlantedLinksRefused([this] { return Backup(); }, Expected());
}

TEST_F(Jvp2xrBackupFileTest, AnotherUsersFileAtTheNameIsRefused) {
    ExpectAnotherUsersFileRefused([this] { return Backup(); }, Expected());
}

// The two results are independent: a hook that returns 0 clears reported but leaves written true.
TEST_F(Jvp2xrBackupFileTest, AReportNotMadeIsTold) {
    m_reportMade = 0;
    const BackupOutcome outcome = Backup();
    EXPECT_TRUE(outcome.written);
    EXPECT_FALSE(outcome.reported);
}

}  // namespace
}  // namespace kv::jvp2xr::backup_file_test
