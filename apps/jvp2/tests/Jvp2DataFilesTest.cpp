// Orlent JVP2's device data file on files in a scratch folder: the keys' texts and the round trip
// into the bound values, the file dialog's choices, the firmware's key sets, files of another
// kind, the "-o" file of an offline start, the identity a load keeps online, short values, a file
// that cannot be written, and the Monitor's Save and Restore JVP Data around them.
#include "datafile/Jvp2DataFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "ScratchEnvironment.h"
#include "datafile/BoundDataKeys.h"
#include "datafile/Jvp2DataKeys.h"
#include "diagnostics/DiagnosticsState.h"
#include "helpers/Jvp2Bound.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/ProfileFile.h"
#include "kv/rc/ProgramTexts.h"
#include "settings/ProductSettings.h"
#include "sheet/Jvp2SheetRoutines.h"
#include "startup/Jvp2Globals.h"

namespace kv::jvp2::jvp2_data_files_test {
namespace {

namespace df = kv::devframework;

// The data file writes this in decimal: 0x1A is 1 x 16 + 10 = 26, the text
// SavedKeysCarryTheirTexts expects under FaultCode1 and FaultCodeHistory2.
constexpr std::uint8_t kFault0x1A = 0x1A;

// Copies the text into a std::string, so it can be compared with the recorded message boxes by
// value. It needs the table that SetUp loads, so call it from a test's body, not from a static
// initialiser.
std::string Rc(const char* symbol) {
    return std::string(kv::rc::ProgramText(symbol));
}

// The device the tests save: firmware 1.2.4 with one pressure sensor.
void SetDevice(std::uint8_t hw, std::uint8_t tx, std::uint8_t sw) {
    Jvp2Globals& g = Jvp2();
    SetBound<std::uint8_t>("MfgID", 101);
    SetBound<std::uint8_t>("DeviceType", 201);
    // The data file shows this in decimal: 0xC901 is 201 x 256 + 1 = 51457.
    g.boundValues.DeviceID = 0x00C901;
    // The bound byte holds the revision from bit 3 up: revision 1 is stored as 8. hwRevisionNumber
    // below holds the plain 1, and a load has to set both.
    g.boundValues.HWRev = static_cast<std::uint8_t>(hw << 3);
    g.hwRevisionNumber = hw;
    SetBound<std::uint8_t>("TXRev", tx);
    SetBound<std::uint8_t>("SWRev", sw);
    SetBound<std::uint8_t>("CmdRev", 5);
    SetBound<std::uint8_t>("PollingAddress", 3);
    // Two decimal digits each for tx and sw: 1, 2, 4 give 10204. The sum fits 16 bits for an hw of
    // up to 5 with two-digit revisions; 6 can already pass 65535.
    g.firmwareNumber = static_cast<std::uint16_t>(hw * 10000 + tx * 100 + sw);
}

// Fills the bound values and both signature records with numbers a round trip can tell from the
// reset state. Two derived values disagree with their raw ones, so a load that skips the
// derivation shows up. It calls SetDevice(1, 2, 4) itself, so a test that wants other firmware
// calls SetDevice after it.
void SetValues() {
    Jvp2Globals& g = Jvp2();
    SetDevice(1, 2, 4);
    kv::appkit::PutBoundFieldText(Jvp2BoundSlot("Tag"), "VALVE 7");
    kv::appkit::PutBoundFieldText(Jvp2BoundSlot("Descriptor"), "FEED PUMP");
    // Day, month, and the year less 1900: 114 + 1900 = 2014. The file's text puts them together as
    // 07032014.
    const std::uint8_t date[] = {7, 3, 114};  // 7 March 2014
    std::copy(std::begin(date), std::end(date), BoundBytes("Date"));
    g.boundValues.AssyNumber = 4711;
    // The 3 sits from bit 4 up: 0x30 is 3 x 16. A load gives it back as characterizationCode 3.
    SetBound<std::uint8_t>("ConfigFlags2", 0x30);  // characterization 3
    SetBound<std::uint8_t>("FaultCode1", kFault0x1A);
    SetBound<std::uint8_t>("FaultHistory2", kFault0x1A);
    // Held in tenths: 12 is written to the file as 1.200000, and the load must return to 12.
    SetBound<std::uint16_t>("ResponseOpen", 12);
    SetBound<std::int32_t>("Cycles", 123456);
    SetBound<float>("TightShutoff", 1.5F);
    // Twenty different bytes, 0 to 19, so a swapped or shifted group in the CurveForge text would
    // be noticed.
    std::iota(g.boundValues.Custom.begin(), g.boundValues.Custom.end(), std::uint8_t{0});
    SetBound<std::int16_t>("PositionTime1", 48);
    g.positionTime1Sec = 7.0F;  // the page's value: not what the device holds
    g.boundValues.DeadZone = 100;
    g.frameworkGlobals.DeadZonePercent = 0.6F;
    SetBound<std::int16_t>("P", 3100);
    // Neither 12 survives a load, which sets PosUnits to 57 and SignalUnits to 39; the 7 in
    // PresUnits does come back.
    SetBound<std::uint8_t>("PosUnits", 12);
    SetBound<std::uint8_t>("SignalUnits", 12);
    SetBound<std::uint8_t>("PresUnits", 7);
    SetBound<std::uint8_t>("OptionConfig", 0x01);
    SetBound<float>("Pres", 2.5F);
    SetBound<float>("PresSlope", 0.0041F);
    SetBound<std::uint8_t>("Speed", 9);
    // The current record and the scratch value Speed above agree, because a load leaves the
    // current record in the scratch values.
    Jvp2SignatureRecords().current.signature[0] = 17;
    Jvp2SignatureRecords().current.speed = 9;
    Jvp2SignatureRecords().saved.lowerSpringRange = -40;
}

// The bound values and signature records are global and outlive a test, so SetUp clears them. The
// file dialog and the message boxes are scripted through the members below, so a test queues its
// answers before the call that asks.
class Jvp2DataFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        // A fatal failure here keeps the test's body from running; the expected messages come from
        // these texts.
        ASSERT_TRUE(kv::rc::LoadProgramTexts("jvp2", error)) << error;
        ResetJvp2();
        RegisterJvp2Application();
        df::SetSettingsPath(df::DefaultSettingsPath());
        // The folder has to exist before a save can remember its path in the settings file.
        std::filesystem::create_directories(df::DefaultSettingsPath().parent_path());
        // The signature records are cleared apart from ResetJvp2, here and in StartAfresh.
        Jvp2SignatureRecords() = {};
        // Offline, a load takes the file's identity too. A test of the online rule sets this to 0
        // after its last reset.
        Jvp2().frameworkGlobals.Offline = 1;
    }

    // A chooser that records what it was asked and answers from the queue (nothing: cancel).
    Jvp2DataFileHooks Hooks() {
        // The chooser keeps a pointer to the fixture and looks at the queue when the dialog opens,
        // so answers may be queued before or after this call.
        Jvp2DataFileHooks hooks;
        hooks.chooser = [this](const kv::appkit::FileChoice& choice) -> std::optional<std::string> {
            m_asked.push_back(choice);
            // A refused file makes the load open its dialog again; the empty queue is what ends
            // that loop.
            if (m_answers.empty()) {
                return std::nullopt;
            }
            std::string answer = m_answers.front();
            m_answers.pop_front();
            return answer;
        };
        return hooks;
    }
    std::string PathOf(const char* name) const { return (m_scratch.Root() / name).string(); }
    std::string Key(const std::string& path, const char* key) const {
        return kv::platform::GetPrivateProfileString("DATA", key, "<none>", path);
    }
    // Saves the bound values to `name`; the file's path.
    std::string Save(const char* name) {
        // The path goes to the end of the queue, so the queue must be empty here or the save takes
        // an older answer. The save's dialog is also counted in m_asked.
        m_answers.push_back(PathOf(name));
        EXPECT_EQ(SaveDeviceDataFile(Hooks()), 1);
        return PathOf(name);
    }
    // The messages since the start of the test, in the order told; nothing clears them, so later
    // counts include the earlier ones.
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& box : m_notifier.Boxes()) {
            texts.push_back(box.text);
        }
        return texts;
    }
    // Forgets every value, as a program just started offline.
    static void StartAfresh() {
        // Resets the program's state but not the scratch files, the recorded dialogs or the
        // messages, so a file saved before can be loaded after.
        ResetJvp2();
        RegisterJvp2Application();
        Jvp2SignatureRecords() = {};
        Jvp2().frameworkGlobals.Offline = 1;
    }

    kv::hartio::test::ScratchEnvironment m_scratch;
    kv::platform::ScriptedNotifier m_notifier;
    std::vector<kv::appkit::FileChoice> m_asked;
    // Taken from the front, one for each dialog; new answers go to the back.
    std::deque<std::string> m_answers;
};

TEST_F(Jvp2DataFilesTest, SavedKeysCarryTheirTexts) {
    SetValues();
    const std::string path = Save("valve.dp1");
    struct Row {
        const char* key;
        const char* text;
    };
    // Bytes of a list take three digits each, so the 20 of CurveForge make 60 characters. HWRev is
    // the plain revision 1 and not the stored 8, and fractions carry six decimals.
    const Row rows[] = {
        {"Tag", "VALVE 7"},  // the quotes are the file's, not the value's
        {"Date", "07032014"},
        {"AssemblyNumber", "4711"},
        {"DeviceID", "51457"},
        {"HWRev", "1"},
        {"CMDRev", "5"},
        {"FaultCode1", "26"},
        {"FaultCodeHistory2", "26"},
        {"ResponseOpen", "1.200000"},
        {"Cycles", "123456"},
        {"TSValue", "1.500000"},
        {"CurveForge", "000001002003004005006007008009010011012013014015016017018019"},
        {"PosErrorTime", "48"},
        {"DeadZone", "100"},
        {"P", "3100"},
        {"PresUnits", "7"},
        {"Pressure", "2.500000"},
        {"Speed", "9"},
        {"Signature", "017000000000000000000000000000000000000000000000000000"},
        {"LowerSavedSpringRange", "-40"},
        {"ConfigOption", "1"},
        {"PressureSlope", "0.004100"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Key(path, row.key), row.text) << row.key;
    }
    // Read as plain text, because the profile reader used by Key hides the quotes around the tag.
    std::ifstream file(path);
    const std::string text((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Tag=\"VALVE 7\""), std::string::npos) << text;
    // Saving converts some values for their texts; the conversion must not reach the bound values.
    EXPECT_EQ(Bound<std::int16_t>("PositionTime1"), 48) << "the bound values stay as they were";
    EXPECT_EQ(Jvp2().boundValues.DeadZone, 100);
    const std::pair<const char*, const char*> header[] = {
        {"Device", "JVP2.0"}, {"TXRev", "2"}, {"HWRev", "1"}, {"SWRev", "4"}};
    for (const auto& [key, value] : header) {
        EXPECT_EQ(kv::platform::GetPrivateProfileString("TYPE", key, "", path), value) << key;
    }
    // The time comes from the clock, so the test checks its length and not its digits.
    EXPECT_EQ(kv::platform::GetPrivateProfileString("TYPE", "Time", "", path).size(), 12U);
    EXPECT_TRUE(Texts().empty());
}

TEST_F(Jvp2DataFilesTest, ALoadPutsTheSavedValuesBackAndDerivesTheirValues) {
    SetValues();
    const std::string path = Save("valve.dp1");
    // After the reset the expected values can come from the file alone.
    StartAfresh();
    m_answers.push_back(path);

    ASSERT_EQ(LoadDeviceDataFile(Hooks(), false), 1);

    Jvp2Globals& g = Jvp2();
    EXPECT_EQ(g.parameters.Text("Tag").substr(0, 7), "VALVE 7");
    EXPECT_EQ(BoundBytes("Date")[0], 7);
    EXPECT_EQ(BoundBytes("Date")[1], 3);
    EXPECT_EQ(BoundBytes("Date")[2], 114);
    EXPECT_EQ(g.boundValues.DeviceID, 0x00C901U);
    EXPECT_EQ(g.hwRevisionNumber, 1);
    EXPECT_EQ(g.boundValues.HWRev, 8);
    EXPECT_EQ(g.firmwareNumber, 10204) << "from the file's three revisions";
    EXPECT_EQ(Bound<std::uint8_t>("FaultCode1"), kFault0x1A);
    EXPECT_EQ(Bound<std::uint8_t>("FaultHistory2"), kFault0x1A);
    EXPECT_EQ(Bound<std::uint16_t>("ResponseOpen"), 12);
    EXPECT_EQ(g.boundValues.Custom[0], 0);
    EXPECT_EQ(g.boundValues.Custom[19], 19);
    EXPECT_EQ(Bound<std::int16_t>("PositionTime1"), 48);
    // 48 / 24 = 2 seconds, derived from the loaded count; SetValues had put 7 here.
    EXPECT_FLOAT_EQ(g.positionTime1Sec, 2.0F) << "48 steps of 1/24 s";
    EXPECT_EQ(g.boundValues.DeadZone, 100);
    // Derived from the loaded DeadZone of 100, and so not the 0.6 that SetValues had put here.
    EXPECT_FLOAT_EQ(g.frameworkGlobals.DeadZonePercent, 0.61F);
    EXPECT_EQ(g.characterizationCode, 3);
    EXPECT_EQ(Bound<std::uint8_t>("PosUnits"), 57) << "percent, whatever the file holds";
    EXPECT_EQ(Bound<std::uint8_t>("SignalUnits"), 39) << "mA";
    EXPECT_EQ(Bound<std::uint8_t>("PresUnits"), 7);
    EXPECT_FLOAT_EQ(Bound<float>("Pres"), 2.5F);
    EXPECT_EQ(Jvp2SignatureRecords().current.signature[0], 17);
    EXPECT_EQ(Jvp2SignatureRecords().current.speed, 9);
    EXPECT_EQ(Jvp2SignatureRecords().saved.lowerSpringRange, -40);
    EXPECT_EQ(Bound<std::uint8_t>("Speed"), 9) << "the scratch values hold the current record";
    EXPECT_TRUE(Texts().empty());
}

TEST_F(Jvp2DataFilesTest, TheDialogsOfferDp1AndRememberTheFolder) {
    SetValues();
    const std::string path = Save("valve.dp1");
    m_answers.push_back(path);
    // Set to another kind first, so the check at the end shows that the load changed it.
    kv::appkit::Diagnostics().dgnFileKind = kv::appkit::DgnFileKind::Other;
    ASSERT_EQ(LoadDeviceDataFile(Hooks(), false), 1);

    ASSERT_EQ(m_asked.size(), 2U);
    EXPECT_EQ(m_asked[0].mode, kv::appkit::FileChoice::Mode::Save);
    EXPECT_TRUE(m_asked[0].promptOverwrite);
    EXPECT_EQ(m_asked[1].mode, kv::appkit::FileChoice::Mode::Open);
    // The load's dialog starts in the folder of the path the save stored in the settings.
    EXPECT_EQ(m_asked[1].folder, m_scratch.Root().string()) << "DUMP2 remembered the save";
    for (const auto& asked : m_asked) {
        EXPECT_EQ(asked.defaultExtension, "dp1");
        EXPECT_EQ(asked.filter, kDumpFileFilter);
    }
    EXPECT_EQ(kv::platform::GetPrivateProfileString(kProductSection, kDeviceDataKey, "",
                                                    df::GetSettingsPath()),
              path);
    EXPECT_EQ(kv::appkit::Diagnostics().dgnFileKind, kv::appkit::DgnFileKind::Jvp20)
        << "DeviceType 201";
}

// Firmware 1.2.0 has no pressure, signature or option keys: a save leaves them out (an older
// save's stay in the file), and a load of such a file leaves those values as they are.
TEST_F(Jvp2DataFilesTest, Firmware10200FilesHaveNoPressureKeys) {
    SetValues();
    // Must follow SetValues, which sets firmware 1.2.4. The revisions now give 1 x 10000 + 2 x 100
    // + 0 = 10200.
    SetDevice(1, 2, 0);
    const std::string path = Save("old.dp1");
    for (const char* key :
         {"PresUnits", "Pressure", "Signature", "ConfigOption", "PressureOffset"}) {
        EXPECT_EQ(Key(path, key), "<none>") << key;
    }
    EXPECT_EQ(Key(path, "DeadZone"), "100");

    // These differ from what SetValues had put there (7, 0x01 and 17), so finding them after the
    // load shows that it left them alone.
    SetBound<std::uint8_t>("PresUnits", 12);
    SetBound<std::uint8_t>("OptionConfig", 0x03);
    Jvp2SignatureRecords().current.signature[0] = 99;
    m_answers.push_back(path);
    ASSERT_EQ(LoadDeviceDataFile(Hooks(), false), 1);
    EXPECT_EQ(Jvp2().firmwareNumber, 10200);
    EXPECT_EQ(Bound<std::uint8_t>("PresUnits"), 12);
    EXPECT_EQ(Bound<std::uint8_t>("OptionConfig"), 0x03);
    EXPECT_EQ(Jvp2SignatureRecords().current.signature[0], 99);

    // A newer save into the same file replaces its keys and adds the others.
    SetDevice(1, 2, 4);
    kv::appkit::PutBoundFieldText(Jvp2BoundSlot("Tag"), "NEWER");
    m_answers.push_back(path);
    ASSERT_EQ(SaveDeviceDataFile(Hooks()), 1);
    EXPECT_EQ(Key(path, "Tag"), "NEWER");
    // The 12 set before the load: the old file had no key to replace it, and the newer firmware
    // now writes it.
    EXPECT_EQ(Key(path, "PresUnits"), "12");
}

TEST_F(Jvp2DataFilesTest, WithoutAPressureSensorThePressureIsSavedAsZero) {
    SetValues();
    // Clears bit 0, which SetValues had set. Pres still holds 2.5, so the zero in the file comes
    // from the save and not from the value.
    SetBound<std::uint8_t>("OptionConfig", 0x40);
    const std::string path = Save("nosensor.dp1");
    EXPECT_EQ(Key(path, "Pressure"), "0.000000");
    EXPECT_EQ(Key(path, "ConfigOption"), "64");
}

TEST_F(Jvp2DataFilesTest, AFileOfAnotherKindIsRefusedAndTheDialogOpensAgain) {
    const std::string other = PathOf("other.dp1");
    ASSERT_TRUE(kv::platform::WritePrivateProfileString("TYPE", "Device", "JVP1.0", other));
    ASSERT_TRUE(kv::platform::WritePrivateProfileString("DATA", "Tag", "\"OTHER\"", other));
    SetValues();
    const std::string own = Save("own.dp1");
    StartAfresh();
    m_asked.clear();
    // One call uses both answers: the first file is refused with a message, the dialog opens
    // again, and the second is loaded.
    m_answers = {other, own};

    ASSERT_EQ(LoadDeviceDataFile(Hooks(), false), 1);

    EXPECT_EQ(m_asked.size(), 2U);
    EXPECT_EQ(Texts(), std::vector<std::string>{Rc("sAP9")});
    EXPECT_EQ(Jvp2().parameters.Text("Tag").substr(0, 7), "VALVE 7");

    // The same refusal, but now the queue is empty when the dialog opens again, so the load ends
    // with 0. The message count goes from 1 to 2.
    m_answers = {other};
    EXPECT_EQ(LoadDeviceDataFile(Hooks(), false), 0) << "refused, then cancelled";
    EXPECT_EQ(Texts().size(), 2U);
}

// The offline start reads the "-o" file without the kind check; a file that is not there is
// told, and the dialog offers another.
TEST_F(Jvp2DataFilesTest, TheOfflineStartReadsTheNamedFileUnchecked) {
    // A whole file of another kind: the keys of the bound values, the header of JVP1.0.
    const std::string other = Save("jvp1.dp1");
    ASSERT_TRUE(kv::platform::WritePrivateProfileString("TYPE", "Device", "JVP1.0", other));
    ASSERT_TRUE(kv::platform::WritePrivateProfileString("DATA", "Tag", "\"STARTED\"", other));
    // Drops the dialog of the save above, so the counts below are the loads' own.
    m_asked.clear();
    Jvp2().launch.offlineFileRequested = 1;
    Jvp2().launch.offlineFileName = other;

    ASSERT_EQ(LoadDeviceDataFile(Hooks(), true), 1);
    EXPECT_TRUE(m_asked.empty());
    EXPECT_TRUE(Texts().empty());
    EXPECT_EQ(Jvp2().parameters.Text("Tag").substr(0, 7), "STARTED");

    Jvp2().launch.offlineFileName = PathOf("missing.dp1");
    // The missing file costs one message and one dialog; the empty queue cancels that dialog.
    EXPECT_EQ(LoadDeviceDataFile(Hooks(), true), 0) << "told, then the dialog cancelled";
    ASSERT_EQ(Texts().size(), 1U);
    EXPECT_NE(Texts()[0].find("missing.dp1"), std::string::npos);
    EXPECT_EQ(m_asked.size(), 1U);
    // The request is still set, yet with false the load goes straight to the dialog, the second
    // one.
    EXPECT_EQ(LoadDeviceDataFile(Hooks(), false), 0) << "a restore's load never takes -o";
    EXPECT_EQ(m_asked.size(), 2U);
}

// Online, the file's identity is not taken: the server addresses the connected device by it and
// the firmware rules act on its revisions. The file's other values are loaded; the pressure keys
// by the file's own firmware.
TEST_F(Jvp2DataFilesTest, OnlineALoadKeepsTheConnectedIdentity) {
    SetValues();
    // The file's firmware is 20301 and its DeviceID 0x001234. The connected device set below has
    // 10200 and 0x00C901, so a value taken from the wrong side is seen.
    SetDevice(2, 3, 1);
    Jvp2().boundValues.DeviceID = 0x001234;
    SetBound<std::uint8_t>("PresUnits", 12);
    const std::string path = Save("another.dp1");
    StartAfresh();
    SetDevice(1, 2, 0);  // the connected device: firmware 1.2.0
    // Must come after StartAfresh, which sets Offline to 1.
    Jvp2().frameworkGlobals.Offline = 0;
    m_answers.push_back(path);

    ASSERT_EQ(LoadDeviceDataFile(Hooks(), false), 1);

    Jvp2Globals& g = Jvp2();
    EXPECT_EQ(Texts(), std::vector<std::string>{Rc("sAP10")});
    EXPECT_EQ(g.boundValues.DeviceID, 0x00C901U);
    EXPECT_EQ(g.boundValues.HWRev, 8);
    EXPECT_EQ(g.hwRevisionNumber, 1);
    EXPECT_EQ(Bound<std::uint8_t>("TXRev"), 2);
    EXPECT_EQ(Bound<std::uint8_t>("SWRev"), 0);
    EXPECT_EQ(Bound<std::uint8_t>("PollingAddress"), 3);
    EXPECT_EQ(g.firmwareNumber, 10200);
    EXPECT_EQ(g.parameters.Text("Tag").substr(0, 7), "VALVE 7")
        << "the other values are the file's";
    // PresUnits is a key firmware 10200 does not have; it is loaded because the file's own 20301
    // decides.
    EXPECT_EQ(Bound<std::uint8_t>("PresUnits"), 12) << "the file's firmware carries the key";
}

// A short curve gets its end marks; a short signature record is no record the device took: the
// file is refused and the records keep theirs.
TEST_F(Jvp2DataFilesTest, ShortListsGetDefinedValues) {
    SetValues();
    const std::string path = Save("short.dp1");
    // Two groups of three digits: bytes 10 and 200. The load fills the other 18 of the 20 with
    // 255.
    ASSERT_TRUE(kv::platform::WritePrivateProfileString("DATA", "CurveForge", "010200", path));
    ASSERT_TRUE(kv::platform::WritePrivateProfileString("DATA", "SavedSignature", "005", path));
    // A value found in neither the file nor SetValues, so it shows that the refused load did not
    // touch the record.
    Jvp2SignatureRecords().saved.signature.fill(77);
    m_answers.push_back(path);
    EXPECT_EQ(LoadDeviceDataFile(Hooks(), false), 0);
    EXPECT_EQ(Jvp2SignatureRecords().saved.signature[0], 77);
    ASSERT_FALSE(Texts().empty());
    EXPECT_NE(Texts().back().find("SavedSignature"), std::string::npos) << Texts().back();

    // 3 + 51 digits make 54, the full length of 18 points of three digits.
    ASSERT_TRUE(kv::platform::WritePrivateProfileString(
        "DATA", "SavedSignature", ("005" + std::string(51, '0')).c_str(), path));
    m_answers.push_back(path);
    ASSERT_EQ(LoadDeviceDataFile(Hooks(), false), 1);

    const auto& custom = Jvp2().boundValues.Custom;
    EXPECT_EQ(custom[0], 10);
    EXPECT_EQ(custom[1], 200);
    EXPECT_TRUE(std::all_of(custom.begin() + 2, custom.end(), [](auto b) { return b == 255; }))
        << "the end mark";
    const auto& saved = Jvp2SignatureRecords().saved.signature;
    EXPECT_EQ(saved[0], 5);
    EXPECT_TRUE(std::all_of(saved.begin() + 1, saved.end(), [](auto b) { return b == 0; }));
}

TEST_F(Jvp2DataFilesTest, AFileThatCannotBeWrittenIsToldAndNotCountedAsSaved) {
    SetValues();
    m_answers.push_back(PathOf("no-such-folder/valve.dp1"));
    EXPECT_EQ(SaveDeviceDataFile(Hooks()), 0);
    ASSERT_EQ(Texts().size(), 1U);
    EXPECT_NE(Texts()[0].find("valve.dp1"), std::string::npos);
    // The queue is empty by now. A cancelled save returns the same 0 as a failed one; the message
    // tells them apart.
    EXPECT_EQ(SaveDeviceDataFile(Hooks()), 0) << "cancelled";
    EXPECT_EQ(Texts().size(), 1U) << "without a message";
}

TEST_F(Jvp2DataFilesTest, TheMonitorsSaveAsksThenSavesAndTells) {
    SetValues();
    int saves = 0;
    Jvp2DataFileMonitor monitor;
    // Counts the call, then returns 0, which stands for changes that were not saved and stops the
    // save before its question.
    monitor.saveChanges = [&saves] { return ++saves, 0; };
    SetBound<std::uint8_t>("Mode", kSetupMode);
    OnSaveJvpData(Hooks(), monitor);
    EXPECT_EQ(saves, 1);
    EXPECT_TRUE(Texts().empty()) << "changes not saved: nothing asked";

    SetBound<std::uint8_t>("Mode", kOperatingMode);
    m_notifier.QueueAnswer(IDCANCEL);
    OnSaveJvpData(Hooks(), monitor);
    EXPECT_TRUE(m_asked.empty());

    // Two boxes need an answer: the question sAP1 and, after the file is written, the notice
    // sAP1a.
    m_notifier.QueueAnswer(IDOK);
    m_notifier.QueueAnswer(IDOK);
    m_answers.push_back(PathOf("monitor.dp1"));
    OnSaveJvpData(Hooks(), monitor);
    EXPECT_EQ(saves, 1) << "only in setup mode";
    EXPECT_EQ(Texts(), (std::vector<std::string>{Rc("sAP1"), Rc("sAP1"), Rc("sAP1a")}));
    EXPECT_TRUE(std::filesystem::exists(PathOf("monitor.dp1")));
    EXPECT_EQ(m_notifier.Unexpected(), 0);
}

// Without the pages' windowless writes nothing is sent and the user is told; the Monitor's
// refresh still runs after a loaded file.
TEST_F(Jvp2DataFilesTest, TheMonitorsRestoreAsksTwiceLoadsAndRefreshes) {
    SetValues();
    const std::string path = Save("restore.dp1");
    int refreshes = 0;
    Jvp2DataFileMonitor monitor;
    monitor.refreshAfterRestore = [&refreshes] { ++refreshes; };

    m_notifier.QueueAnswer(IDNO);
    OnRestoreJvpData(Hooks(), monitor);
    m_notifier.QueueAnswer(IDYES);
    m_notifier.QueueAnswer(IDCANCEL);
    OnRestoreJvpData(Hooks(), monitor);
    // That dialog is the one Save opened; both refused rounds ended before a file was asked for.
    EXPECT_EQ(m_asked.size(), 1U) << "only the save's dialog";
    EXPECT_EQ(refreshes, 0);

    m_notifier.QueueAnswer(IDYES);
    m_notifier.QueueAnswer(IDOK);
    m_notifier.QueueAnswer(IDOK);
    m_answers.push_back(path);
    OnRestoreJvpData(Hooks(), monitor);
    EXPECT_EQ(refreshes, 1);
    const std::vector<std::string> texts = Texts();
    // One text from the first round, two from the second, three from the third; the last says that
    // nothing was sent.
    const std::vector<std::string> expected = {kRestoreQuestion, kRestoreQuestion,
                                               Rc("sAP4"),       kRestoreQuestion,
                                               Rc("sAP4"),       kRestoreNotAvailableText};
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(m_notifier.Unexpected(), 0);
}

TEST_F(Jvp2DataFilesTest, DataFilesNeedLevel9) {
    // 8 and 9 are the two sides of the limit.
    Jvp2().launch.userLevel = 8;
    EXPECT_FALSE(DataFilesAllowed());
    Jvp2().launch.userLevel = 9;
    EXPECT_TRUE(DataFilesAllowed());
}

}  // namespace
}  // namespace kv::jvp2::jvp2_data_files_test
