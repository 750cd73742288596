// Orlent JVP's device data file without a line: the save of a fixed value set against the
// sample file beside this test, the round trip, the chooser's options and remembered folder,
// the load loop over files of other kinds, the load's edges (hardware revision, dead zone
// by revision, date, units), short byte lists, the identity kept online, and the device counts a
// save writes (kept when nobody changed them, converted when a page did).

#include "datafile/Jvp1DataFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "Jvp1DataFileFixture.h"
#include "RecordingHartServer.h"
#include "ScratchEnvironment.h"
#include "diagnostics/DiagnosticsState.h"
#include "io/ProcessHartIO.h"
#include "kv/hartcmds/support/CKvLogging.h"
#include "kv/platform/KvComError.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/ProfileFile.h"
#include "kv/platform/TestClocks.h"
#include "kv/rc/ProgramTexts.h"
#include "report/Jvp1Report.h"
#include "settings/ApplicationRegistry.h"
#include "settings/ProductSettings.h"
#include "startup/Jvp1Globals.h"
#include "startup/Jvp1Startup.h"

namespace kv::jvp::jvp1_data_file_test {
namespace {

namespace df = kv::devframework;
using test::BoundSnapshot;
using test::ReadTextFile;
using test::SetFixedValues;
using test::WriteTextFile;

const std::filesystem::path kSampleFile = std::filesystem::path(KV_JVP_TEST_DATA) / "Jvp1.dp1";

std::string Text(const char* symbol) {
    return std::string(kv::rc::ProgramText(symbol));
}

// The lines of a data file, its save time replaced by a fixed mark.
std::vector<std::string> FileLines(const std::filesystem::path& path) {
    std::istringstream text(ReadTextFile(path));
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);) {
        if (line.rfind("Time=", 0) == 0) {
            line = "Time=<save time>";
        }
        lines.push_back(line);
    }
    return lines;
}

// The bound variables but the pressure time, which the file does not carry.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> FileSnapshot() {
    auto all = BoundSnapshot();
    std::erase_if(all, [](const auto& entry) { return entry.first == "PressureTime"; });
    return all;
}

std::string DataKey(const std::filesystem::path& path, const char* key) {
    return kv::platform::GetPrivateProfileString("DATA", key, "<none>", path);
}

class Jvp1DataFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetJvp1();
        std::string error;
        if (kv::rc::ProgramTexts() == nullptr || kv::rc::ProgramText("sAP9").empty()) {
            ASSERT_TRUE(kv::rc::LoadProgramTexts("jvp", error)) << error;
        }
        df::RegisterApplication({kProductSection, kProgramTitle, &Jvp1().frameworkGlobals, nullptr,
                                 CKvLogging::Instance()});
        df::SetProductFolders(kProductFolder, kDataFolder);
        df::SetSettingsPath(df::DefaultSettingsPath());
        std::filesystem::create_directories(df::DefaultSettingsPath().parent_path());
        m_hooks.chooser = m_chooser.Chooser();
        m_hooks.waitCursor = [this](bool on) { m_waits.push_back(on); };
    }
    void TearDown() override {
        ResetJvp1();
        df::RegisterApplication({});
    }

    std::filesystem::path Scratch(const char* name) const { return m_scratch.Root() / name; }
    std::vector<std::string> Boxes() const {
        std::vector<std::string> texts;
        const auto boxes = m_notifier.Boxes();
        for (std::size_t i = m_boxesSeen; i < boxes.size(); ++i) {
            texts.push_back(boxes[i].text);
        }
        return texts;
    }
    void ForgetBoxes() { m_boxesSeen = m_notifier.Boxes().size(); }
    void SetOffline(bool offline) { Jvp1().frameworkGlobals.Offline = offline ? 1 : 0; }
    std::filesystem::path SaveFixed(const char* name) {
        SetFixedValues();
        const std::filesystem::path path = Scratch(name);
        m_chooser.Queue(path.string());
        EXPECT_TRUE(SaveDeviceDataFile(m_hooks));
        return path;
    }
    // Writes a whole JVP file of the bound values, with the [TYPE] lines `type` and the
    // "key=value" lines of `data` over the saved ones.
    void WriteData(const std::filesystem::path& path, const std::string& data,
                   const std::string& type = {}) {
        WriteTextFile(path, "[TYPE]\nDevice=JVP1.0\n" + type + "[DATA]\n");
        WriteJvp1DeviceData(path.string());
        std::istringstream lines(data);
        for (std::string line; std::getline(lines, line);) {
            const std::size_t equals = line.find('=');
            ASSERT_TRUE(kv::platform::WritePrivateProfileString(
                "DATA", line.substr(0, equals).c_str(), line.substr(equals + 1).c_str(), path));
        }
    }
    // Loads a whole JVP file of the bound values with the "key=value" lines of `data` over them.
    void LoadData(const std::string& data) {
        const std::filesystem::path path = Scratch("edge.dp1");
        ASSERT_NO_FATAL_FAILURE(WriteData(path, data));
        m_chooser.Queue(path.string());
        ASSERT_TRUE(LoadDeviceDataFile(m_hooks));
    }

    kv::hartio::test::ScratchEnvironment m_scratch;
    kv::platform::ScriptedNotifier m_notifier;
    test::QueuedChooser m_chooser;
    Jvp1DataFileHooks m_hooks;
    std::vector<bool> m_waits;
    std::size_t m_boxesSeen = 0;
};

// --- Saving --------------------------------------------------------------------------------------

TEST_F(Jvp1DataFileTest, TheFixedValuesAreSavedAsTheSampleFile) {
    const std::filesystem::path path = SaveFixed("fixed.dp1");
    EXPECT_EQ(FileLines(path), FileLines(kSampleFile));
    const std::string time = kv::platform::GetPrivateProfileString("TYPE", "Time", "", path);
    EXPECT_EQ(time.size(), 12U) << time;
    EXPECT_EQ(time.find_first_not_of("0123456789"), std::string::npos) << time;
    EXPECT_EQ(m_waits, (std::vector<bool>{true, false}));
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(Jvp1DataFileTest, TheSampleFileLoadsTheFixedValues) {
    SetOffline(true);
    SetFixedValues();
    const auto fixed = FileSnapshot();
    const Jvp1Derived derived = Jvp1().derived;
    Jvp1().parameters.Clear();
    Jvp1().derived = {};
    m_chooser.Queue(kSampleFile.string());

    ASSERT_TRUE(LoadDeviceDataFile(m_hooks));

    EXPECT_EQ(FileSnapshot(), fixed);
    const Jvp1Derived& d = Jvp1().derived;
    EXPECT_EQ(d.g_HardwareRevision, derived.g_HardwareRevision);
    EXPECT_EQ(d.g_CharacterizationCode, 4);
    EXPECT_EQ(d.g_ControllerOn, 1);
    EXPECT_FLOAT_EQ(d.g_PositionTime1Sec, derived.g_PositionTime1Sec);
    EXPECT_FLOAT_EQ(d.g_DeadZonePercent, derived.g_DeadZonePercent);
    EXPECT_EQ(d.g_OutputRateLimit, derived.g_OutputRateLimit);
    EXPECT_FLOAT_EQ(d.g_ResponseClosedSec, 3.5F);
    EXPECT_TRUE(Boxes().empty());
}

// What a save wrote loads back byte for byte, and a second save writes the same file.
TEST_F(Jvp1DataFileTest, ASavedFileLoadsBackEveryValue) {
    SetOffline(true);
    const std::filesystem::path path = SaveFixed("round.dp1");
    const auto saved = FileSnapshot();
    Jvp1().parameters.Clear();
    Jvp1().derived = {};
    m_chooser.Queue(path.string());
    ASSERT_TRUE(LoadDeviceDataFile(m_hooks));
    EXPECT_EQ(FileSnapshot(), saved);

    const std::filesystem::path again = Scratch("again.dp1");
    m_chooser.Queue(again.string());
    ASSERT_TRUE(SaveDeviceDataFile(m_hooks));
    EXPECT_EQ(FileLines(again), FileLines(path));
}

TEST_F(Jvp1DataFileTest, TheChooserOffersJvpFilesAndRemembersTheFolder) {
    const std::string dataFolder =
        (df::DefaultSettingsPath().parent_path() / kProductFolder / kDataFolder).string();
    SaveFixed("valves.dp1");
    m_chooser.Queue(std::nullopt);
    EXPECT_FALSE(LoadDeviceDataFile(m_hooks));

    ASSERT_EQ(m_chooser.Asked().size(), 2U);
    const kv::appkit::FileChoice& save = m_chooser.Asked()[0];
    EXPECT_EQ(save.mode, kv::appkit::FileChoice::Mode::Save);
    EXPECT_EQ(save.folder, dataFolder);
    EXPECT_EQ(save.defaultExtension, "dp1");
    EXPECT_EQ(save.filter, "JVP Dump Files | *.dp1|All Files |*.*||");
    EXPECT_TRUE(save.promptOverwrite);
    const kv::appkit::FileChoice& open = m_chooser.Asked()[1];
    EXPECT_EQ(open.mode, kv::appkit::FileChoice::Mode::Open);
    EXPECT_EQ(open.defaultExtension, "dp1");
    EXPECT_EQ(open.filter, save.filter);
    EXPECT_EQ(open.folder, m_scratch.Root().string());
    EXPECT_EQ(kv::platform::GetPrivateProfileString("JVP", "DUMP1", "", df::DefaultSettingsPath()),
              Scratch("valves.dp1").string());
}

TEST_F(Jvp1DataFileTest, ACancelledSaveWritesNothingAndKeepsTheValues) {
    SetFixedValues();
    Jvp1().derived.g_PositionTime1Sec = 0.5F;
    const auto before = BoundSnapshot();
    EXPECT_FALSE(SaveDeviceDataFile(m_hooks));
    EXPECT_EQ(m_chooser.Asked().size(), 1U);
    EXPECT_EQ(BoundSnapshot(), before);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_scratch.Root())) {
        EXPECT_NE(entry.path().extension(), ".dp1") << entry.path();
    }
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(Jvp1DataFileTest, AFileThatCannotBeWrittenIsTold) {
    SetFixedValues();
    const std::filesystem::path path = Scratch("no such folder") / "valve.dp1";
    m_chooser.Queue(path.string());
    EXPECT_FALSE(SaveDeviceDataFile(m_hooks));
    ASSERT_EQ(Boxes().size(), 1U);
    EXPECT_NE(Boxes()[0].find(path.string()), std::string::npos) << Boxes()[0];
    EXPECT_EQ(m_waits, (std::vector<bool>{true, false}));
}

// The device report's read runs before the file is chosen; without it the bound values go.
TEST_F(Jvp1DataFileTest, TheReportReadRunsBeforeTheSave) {
    SetFixedValues();
    m_hooks.readReportData = [] { test::SetText("Tag", "FROM DEV"); };
    const std::filesystem::path path = Scratch("read.dp1");
    m_chooser.Queue(path.string());
    ASSERT_TRUE(SaveDeviceDataFile(m_hooks));
    EXPECT_EQ(DataKey(path, "Tag"), "FROM DEV");
}

// The pages' values go into the device's counts before they are written: a count whose page
// value the pages did not change is written as the device holds it (the float way back would
// cut the dead zone 1638 to 1637); a changed one is converted and kept.
struct CountCase {
    const char* name;
    std::uint8_t hardwareRevision;
    float positionTime1Sec;        // < 0: as the count gives it
    float deadZonePercent;         // < 0: as the count gives it
    std::int16_t outputRateLimit;  // < 0: as the count gives it
    const char* posErrorTimeKey;
    const char* deadZoneKey;
    const char* outputRateLimitKey;
};

const CountCase kCountCases[] = {
    {"UnchangedAtRevision4", 4, -1, -1, -1, "29", "1638", "410"},
    {"ChangedAtRevision4", 4, 0.5F, 2.5F, 7, "50", "409", "574"},
    // Below revision 4 the dead zone has no percent of its own: its count is written unchanged.
    {"ChangedBelowRevision4", 3, 1.25F, 2.5F, 5, "125", "1638", "410"},
};

class Jvp1CountTest : public Jvp1DataFileTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(Jvp1CountTest, TheDeviceCountsFollowThePagesValues) {
    const CountCase& c = GetParam();
    SetFixedValues();
    SetBoundValue<std::uint8_t>("HWRev", static_cast<std::uint8_t>(c.hardwareRevision << 3));
    (void)PostProcessCommandData(kCmdReadUniqueId);
    (void)PostProcessCommandData(kCmdReadPid);
    Jvp1Derived& d = Jvp1().derived;
    if (c.positionTime1Sec >= 0) {
        d.g_PositionTime1Sec = c.positionTime1Sec;
    }
    if (c.deadZonePercent >= 0) {
        d.g_DeadZonePercent = c.deadZonePercent;
    }
    if (c.outputRateLimit >= 0) {
        d.g_OutputRateLimit = c.outputRateLimit;
    }
    const std::filesystem::path path = Scratch("counts.dp1");
    m_chooser.Queue(path.string());
    ASSERT_TRUE(SaveDeviceDataFile(m_hooks));
    EXPECT_EQ(DataKey(path, "PosErrorTime"), c.posErrorTimeKey);
    EXPECT_EQ(DataKey(path, "PosErrorFailTime"), "1500");
    EXPECT_EQ(DataKey(path, "DeadZone"), c.deadZoneKey);
    EXPECT_EQ(DataKey(path, "OutputRateLimit"), c.outputRateLimitKey);
    // What was written is what the program holds from now on.
    EXPECT_EQ(std::to_string(BoundValue<std::int16_t>("PositionTime1")), c.posErrorTimeKey);
    EXPECT_EQ(std::to_string(BoundValue<std::int16_t>("DeadZone")), c.deadZoneKey);
    EXPECT_EQ(BoundValue<std::int16_t>("PressureTime"), 57);
}

INSTANTIATE_TEST_SUITE_P(Counts, Jvp1CountTest, ::testing::ValuesIn(kCountCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Loading -------------------------------------------------------------------------------------

// Only a "JVP1.0" file is taken: any other kind is refused with sAP9 and the dialog opens again,
// until a JVP file is chosen or the dialog is cancelled.
TEST_F(Jvp1DataFileTest, OnlyAJvpFileIsLoadedTheOthersOpenTheDialogAgain) {
    SetOffline(true);
    const std::filesystem::path jvp = SaveFixed("jvp.dp1");
    const std::filesystem::path jvp2 = Scratch("jvp2.dp1");
    WriteTextFile(jvp2, "[TYPE]\nDevice=JVP2.0\n[DATA]\nTag=VALVE\n");
    const std::filesystem::path bare = Scratch("bare.dp1");
    WriteTextFile(bare, "[DATA]\nTag=BARE\n");
    for (const bool chooseJvp : {false, true}) {
        SCOPED_TRACE(chooseJvp ? "then a JVP file" : "then cancelled");
        Jvp1().parameters.Clear();
        ForgetBoxes();
        m_chooser.Queue(jvp2.string());
        m_chooser.Queue(bare.string());
        m_chooser.Queue(chooseJvp ? std::optional<std::string>(jvp.string()) : std::nullopt);
        EXPECT_EQ(LoadDeviceDataFile(m_hooks), chooseJvp);
        EXPECT_EQ(Boxes(), (std::vector<std::string>{Text("sAP9"), Text("sAP9")}));
        EXPECT_EQ(Jvp1().parameters.Text("Tag"), chooseJvp ? "FV-101" : "");
    }
    // The diagnostics take the kind of the last file chosen: a "DeviceType" 200 file is kind 1.
    EXPECT_EQ(static_cast<int>(kv::appkit::Diagnostics().dgnFileKind), 1);
}

struct EdgeCase {
    const char* name;
    const char* data;
    std::uint8_t hwRev;
    std::uint8_t hardwareRevision;
    float deadZonePercent;
    bool damaged = false;  // refused: nothing of the file is read
};

// The load's edges: revision 11 is the byte 88; a dead zone of 1638 is 10.0 % as the older
// hardware counts it and 1638 x 100 / 16384 from revision 4 on. The revision has five bits of
// the byte: 31 is the last, a larger one (or below 0) would wrap into another revision.
const EdgeCase kEdgeCases[] = {
    {"Revision11", "HWRev=11\nDeadZone=1638\n", 88, 11, 1638 * 0.006103515625F},
    {"DeadZoneAtRevision3", "HWRev=3\nDeadZone=1638\n", 24, 3, 10.0F},
    {"DeadZoneAtRevision4", "HWRev=4\nDeadZone=1638\n", 32, 4, 1638 * 0.006103515625F},
    {"Revision31", "HWRev=31\nDeadZone=1638\n", 248, 31, 1638 * 0.006103515625F},
    {"Revision32Damaged", "HWRev=32\nDeadZone=1638\n", 0, 0, 0.0F, true},
    {"Revision40Damaged", "HWRev=40\nDeadZone=1638\n", 0, 0, 0.0F, true},
    {"NegativeRevisionDamaged", "HWRev=-1\nDeadZone=1638\n", 0, 0, 0.0F, true},
};

class Jvp1EdgeTest : public Jvp1DataFileTest, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(Jvp1EdgeTest, RevisionAndDeadZone) {
    const EdgeCase& c = GetParam();
    SetOffline(true);
    if (!c.damaged) {
        ASSERT_NO_FATAL_FAILURE(LoadData(c.data));
        EXPECT_EQ(BoundValue<std::uint8_t>("HWRev"), c.hwRev);
        EXPECT_EQ(Jvp1().derived.g_HardwareRevision, c.hardwareRevision);
        EXPECT_EQ(BoundValue<std::int16_t>("DeadZone"), 1638);
        EXPECT_NEAR(Jvp1().derived.g_DeadZonePercent, c.deadZonePercent, 1e-5);
        EXPECT_TRUE(Boxes().empty());
        return;
    }
    // Told, nothing read, and the dialog again (cancelled here).
    SetFixedValues();
    (void)PostProcessCommandData(kCmdReadUniqueId);
    const auto before = BoundSnapshot();
    const std::filesystem::path path = Scratch("damaged.dp1");
    ASSERT_NO_FATAL_FAILURE(WriteData(path, std::string("Tag=DAMAGED\n") + c.data));
    m_chooser.Queue(path.string());
    EXPECT_FALSE(LoadDeviceDataFile(m_hooks));
    EXPECT_EQ(m_chooser.Asked().size(), 2U);
    ASSERT_EQ(Boxes().size(), 1U);
    EXPECT_NE(Boxes()[0].find(path.string()), std::string::npos) << Boxes()[0];
    EXPECT_NE(Boxes()[0].find("HWRev"), std::string::npos) << Boxes()[0];
    EXPECT_EQ(Boxes()[0].find("Missing"), std::string::npos) << "the file is whole";
    EXPECT_EQ(BoundSnapshot(), before);
    EXPECT_EQ(Jvp1().derived.g_HardwareRevision, 4);
}

INSTANTIATE_TEST_SUITE_P(Edges, Jvp1EdgeTest, ::testing::ValuesIn(kEdgeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Jvp1DataFileTest, TheDateIsReadDayMonthYear) {
    SetOffline(true);
    ASSERT_NO_FATAL_FAILURE(LoadData("Date=05032011\n"));
    const std::uint8_t* date = BoundBytes("Date");
    EXPECT_EQ((std::vector<int>{date[0], date[1], date[2]}), (std::vector<int>{5, 3, 111}));
}

// Whatever the file holds, the pages show position in percent and the signal in milliamperes;
// the derived values follow the file.
TEST_F(Jvp1DataFileTest, UnitsAreForcedAndTheDerivedValuesFollowTheFile) {
    SetOffline(true);
    SetFixedValues();
    ASSERT_NO_FATAL_FAILURE(
        LoadData("Descriptor=\"SPARE VALVE\"\nConfig1=32\nConfig2=48\n"
                 "ResponseOpen=2.5\nPCount=0\nOutputRateLimit=41\n"));
    EXPECT_EQ(BoundValue<std::uint8_t>("PosUnits"), 57);
    EXPECT_EQ(BoundValue<std::uint8_t>("SignalUnits"), 39);
    EXPECT_EQ(Jvp1().parameters.Text("Descriptor"), "SPARE VALVE");
    EXPECT_EQ(BoundValue<std::uint16_t>("ResponseOpen"), 25);
    const Jvp1Derived& d = Jvp1().derived;
    EXPECT_EQ(d.g_CharacterizationCode, 3);
    EXPECT_EQ(d.g_ControllerOn, 1);  // from Config1, whatever "ControllerOn" said
    EXPECT_FLOAT_EQ(d.g_ResponseOpenSec, 2.5F);
    // 41 / (1 x 8.2) + 0.5: a period of 0 converts as 1.
    EXPECT_EQ(d.g_OutputRateLimit, 5);
    EXPECT_TRUE(Boxes().empty());
}

// Short byte lists: the curve's missing points are the end mark 255, a signature's missing
// bytes 0; a number past a byte is cut to it.
TEST_F(Jvp1DataFileTest, ShortByteListsAreFilledWithTheirMarks) {
    SetOffline(true);
    SetFixedValues();
    ASSERT_NO_FATAL_FAILURE(
        LoadData("CurveForge=000000128128\nSignature=001002003\n"
                 "SavedSignature=\nBaselineSignature=300\n"));
    const std::span<std::uint8_t> custom = Jvp1BoundSlot("Custom");
    EXPECT_EQ((std::vector<int>(custom.begin(), custom.begin() + 5)),
              (std::vector<int>{0, 0, 128, 128, 255}));
    EXPECT_EQ(custom[19], 255);
    const std::span<std::uint8_t> signature = Jvp1BoundSlot("SignatureIn");
    EXPECT_EQ((std::vector<int>(signature.begin(), signature.begin() + 4)),
              (std::vector<int>{1, 2, 3, 0}));
    EXPECT_EQ(signature[17], 0);
    for (const std::uint8_t byte : Jvp1BoundSlot("SignatureSaved")) {
        EXPECT_EQ(byte, 0);
    }
    EXPECT_EQ(Jvp1BoundSlot("SignatureFactory")[0], 300 % 256);
}

// Online the connected device's identity, revisions and controller option stay; a file of other
// revisions is told with sAP10 and loaded anyway.
struct IdentityCase {
    const char* name;
    const char* type;  // the file's [TYPE] revisions
    bool told;
};

const IdentityCase kIdentityCases[] = {
    {"SameRevisions", "HWRev=4\nTXRev=2\n", false},
    {"OtherHardware", "HWRev=8\nTXRev=2\n", true},
    {"OtherTransmitter", "HWRev=4\nTXRev=3\n", true},
};

class Jvp1IdentityTest : public Jvp1DataFileTest,
                         public ::testing::WithParamInterface<IdentityCase> {};

TEST_P(Jvp1IdentityTest, OnlineTheConnectedIdentityStays) {
    const IdentityCase& c = GetParam();
    SetOffline(false);
    SetFixedValues();
    const std::vector<std::string> kept = {"MfgID",  "DeviceType",     "DeviceID",
                                           "HWRev",  "SWRev",          "TXRev",
                                           "CmdRev", "PollingAddress", "CtrlEnable"};
    std::vector<std::vector<std::uint8_t>> before;
    for (const std::string& name : kept) {
        const auto slot = Jvp1BoundSlot(name);
        before.emplace_back(slot.begin(), slot.end());
    }
    // A whole file of another device.
    const std::filesystem::path path = Scratch("other.dp1");
    ASSERT_NO_FATAL_FAILURE(WriteData(path,
                                      "Tag=OTHER\nMfgID=1\nDeviceType=201\nDeviceID=5\nHWRev=8\n"
                                      "SWRev=9\nTXRev=3\nCMDRev=6\nPollingAddress=9\n"
                                      "ControllerEnabled=0\nDeadZone=1638\n",
                                      c.type));
    m_chooser.Queue(path.string());
    ASSERT_TRUE(LoadDeviceDataFile(m_hooks));
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const auto slot = Jvp1BoundSlot(kept[i]);
        EXPECT_EQ(std::vector<std::uint8_t>(slot.begin(), slot.end()), before[i]) << kept[i];
    }
    EXPECT_EQ(Jvp1().derived.g_HardwareRevision, 4);
    // The dead zone follows the connected hardware's revision 4.
    EXPECT_NEAR(Jvp1().derived.g_DeadZonePercent, 1638 * 0.006103515625F, 1e-5);
    EXPECT_EQ(Jvp1().parameters.Text("Tag"), "OTHER");
    EXPECT_EQ(Boxes(),
              c.told ? std::vector<std::string>{Text("sAP10")} : std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Revisions, Jvp1IdentityTest, ::testing::ValuesIn(kIdentityCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The HART commands a recording server was asked for, as "HartCmd(n)".
std::vector<std::string> HartCommands(const kv::launcher::test::RecordingHartServer& server) {
    std::vector<std::string> commands;
    for (const std::string& call : server.CallTexts()) {
        if (call.rfind("HartCmd(", 0) == 0) {
            commands.push_back(call);
        }
    }
    return commands;
}

// The save reads the device first: a server call that fails there (the COM object gone) ends
// the reads at that command and reaches the caller; no file is asked for or written, and the
// wait cursor is back.
TEST_F(Jvp1DataFileTest, ASaveWhoseReadsFailWritesNoFile) {
    const auto server = KvComPtr<kv::launcher::test::RecordingHartServer>::Adopt(
        new kv::launcher::test::RecordingHartServer());
    server->AnswerCommands(true);
    for (int i = 0; i < 4; ++i) {
        server->QueueResult("HartCmd", S_OK);  // 0, 2, 3, 12
    }
    server->QueueResult("HartCmd", E_FAIL);  // 13
    kv::devframework::SetProcessHartIO(server.Get());
    SetFixedValues();
    SetOffline(false);
    const std::filesystem::path path = Scratch("failed.dp1");
    m_chooser.Queue(path.string());
    m_hooks.readReportData = ReadReportData;

    EXPECT_THROW((void)SaveDeviceDataFile(m_hooks), KvComError);

    kv::devframework::SetProcessHartIO(nullptr);
    EXPECT_EQ(HartCommands(*server),
              (std::vector<std::string>{"HartCmd(0)", "HartCmd(2)", "HartCmd(3)", "HartCmd(12)",
                                        "HartCmd(13)"}));
    EXPECT_TRUE(m_chooser.Asked().empty());
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(m_waits, (std::vector<bool>{true, false}));
}

// --- Restoring ----------------------------------------------------------------------------------

// A server call that fails half way (the COM object gone) ends the writes, but the positioner
// is still sent back to the mode it was in before the failure reaches the caller.
TEST_F(Jvp1DataFileTest, AFailedServerCallStillTakesTheWayBack) {
    kv::platform::FastTimeSource clock{1e5};  // the pauses pass at once; nothing answers late
    kv::platform::ScopedTimeSource clockInForce{clock};
    const auto server = KvComPtr<kv::launcher::test::RecordingHartServer>::Adopt(
        new kv::launcher::test::RecordingHartServer());
    server->AnswerCommands(true);
    for (int i = 0; i < 3; ++i) {
        server->QueueResult("HartCmd", S_OK);  // 249, 135, 150
    }
    server->QueueResult("HartCmd", E_FAIL);  // 165
    kv::devframework::SetProcessHartIO(server.Get());
    SetFixedValues();
    SetBoundValue<std::uint8_t>("Mode", 3);

    EXPECT_THROW((void)WriteDeviceDataToDevice(m_hooks), KvComError);

    kv::devframework::SetProcessHartIO(nullptr);
    EXPECT_EQ(HartCommands(*server),
              (std::vector<std::string>{"HartCmd(249)", "HartCmd(135)", "HartCmd(150)",
                                        "HartCmd(165)", "HartCmd(153)"}));
    EXPECT_EQ(m_waits, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace kv::jvp::jvp1_data_file_test
