// Orlent GLMX's device data file without a line: the save of a fixed value set against the
// sample file beside this test, the round trip, the chooser's options and remembered folder, the
// load loop over files of other kinds or that cannot be read, missing keys, the controller's
// conversions (PCount 0), the texts read whole, the identity kept online, a file that cannot be
// written, and the Monitor's questions before a save.

#include "datafile/GlmxDataFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "GlmxDataFileFixture.h"
#include "ScratchEnvironment.h"
#include "kv/hartcmds/support/CKvLogging.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/ProfileFile.h"
#include "kv/rc/ProgramTexts.h"
#include "settings/ApplicationRegistry.h"
#include "settings/ProductSettings.h"
#include "startup/GlmxGlobals.h"
#include "startup/GlmxStartup.h"

namespace kv::glmx::glmx_data_file_test {
namespace {

namespace df = kv::devframework;
using test::BoundSnapshot;
using test::ReadTextFile;
using test::SetFixedValues;
using test::WriteTextFile;

const std::filesystem::path kSampleFile = std::filesystem::path(KV_GLMX_TEST_DATA) / "Glmx.dp1";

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

class GlmxDataFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetGlmx();
        std::string error;
        if (kv::rc::ProgramTexts() == nullptr || kv::rc::ProgramText("sAP9").empty()) {
            ASSERT_TRUE(kv::rc::LoadProgramTexts("glmx", error)) << error;
        }
        df::RegisterApplication({kProductSection, kProgramTitle, &Glmx().frameworkGlobals, nullptr,
                                 CKvLogging::Instance()});
        df::SetProductFolders(kProductFolder, kDataFolder);
        df::SetSettingsPath(df::DefaultSettingsPath());
        std::filesystem::create_directories(df::DefaultSettingsPath().parent_path());
        m_hooks.chooser = m_chooser.Chooser();
        m_hooks.waitCursor = [this](bool on) { m_waits.push_back(on); };
    }
    void TearDown() override {
        ResetGlmx();
        df::RegisterApplication({});
    }

    std::filesystem::path Scratch(const char* name) const { return m_scratch.Root() / name; }
    // The boxes shown since the last ForgetBoxes.
    std::vector<std::string> Boxes() const {
        std::vector<std::string> texts;
        const auto boxes = m_notifier.Boxes();
        for (std::size_t i = m_boxesSeen; i < boxes.size(); ++i) {
            texts.push_back(boxes[i].text);
        }
        return texts;
    }
    void ForgetBoxes() { m_boxesSeen = m_notifier.Boxes().size(); }
    void SetOffline(bool offline) { Glmx().frameworkGlobals.Offline = offline ? 1 : 0; }
    // A GLMX file of the fixed values, saved the program's way.
    std::filesystem::path SaveFixed(const char* name) {
        SetFixedValues();
        const std::filesystem::path path = Scratch(name);
        m_chooser.Queue(path.string());
        EXPECT_TRUE(SaveDeviceDataFile(m_hooks));
        return path;
    }

    // A whole GLMX file of the fixed values, saved the program's way, with the "key=value"
    // lines of `lines` in place of the saved ones (as written, blanks and quotes kept).
    std::filesystem::path WholeFileWith(const char* name, const std::string& lines) {
        const std::filesystem::path path = SaveFixed(name);
        std::string text = ReadTextFile(path);
        std::istringstream edits(lines);
        for (std::string line; std::getline(edits, line);) {
            const std::string key = "\n" + line.substr(0, line.find('=') + 1);
            const std::size_t at = text.find(key);
            EXPECT_NE(at, std::string::npos) << key;
            if (at != std::string::npos) {
                const std::size_t end = text.find_first_of("\r\n", at + 1);
                text.replace(at + 1, end - at - 1, line);
            }
        }
        WriteTextFile(path, text);
        ForgetBoxes();
        return path;
    }

    kv::hartio::test::ScratchEnvironment m_scratch;
    kv::platform::ScriptedNotifier m_notifier;
    test::QueuedChooser m_chooser;
    GlmxDataFileHooks m_hooks;
    std::vector<bool> m_waits;
    std::size_t m_boxesSeen = 0;
};

// --- Saving --------------------------------------------------------------------------------------

TEST_F(GlmxDataFileTest, TheFixedValuesAreSavedAsTheSampleFile) {
    const std::filesystem::path path = SaveFixed("fixed.dp1");
    EXPECT_EQ(FileLines(path), FileLines(kSampleFile));
    // The save time: month, day, year, hour, minute.
    const std::string time = kv::platform::GetPrivateProfileString("TYPE", "Time", "", path);
    EXPECT_EQ(time.size(), 12U) << time;
    EXPECT_EQ(time.find_first_not_of("0123456789"), std::string::npos) << time;
    EXPECT_EQ(m_waits, (std::vector<bool>{true, false}));
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(GlmxDataFileTest, TheSampleFileLoadsTheFixedValues) {
    SetOffline(true);
    SetFixedValues();
    const auto fixed = BoundSnapshot();
    const GlmxDerivedValues derived = Glmx().derived;
    Glmx().parameters.Clear();
    Glmx().derived = {};
    m_chooser.Queue(kSampleFile.string());

    ASSERT_TRUE(LoadDeviceDataFile(m_hooks));

    EXPECT_EQ(BoundSnapshot(), fixed);
    EXPECT_EQ(Glmx().derived.CtrlP, derived.CtrlP);
    EXPECT_EQ(Glmx().derived.CtrlI, derived.CtrlI);
    EXPECT_EQ(Glmx().derived.OutputRate, derived.OutputRate);
    EXPECT_EQ(Glmx().derived.ResetBias, derived.ResetBias);
    EXPECT_EQ(Glmx().derived.CtrlDZ, derived.CtrlDZ);
    // "SPUnits" holds the setpoint unit of command 3, which the console shows from now on.
    EXPECT_EQ(Glmx().setpointUnitDisplay, std::optional<std::uint8_t>(47));
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(GlmxDataFileTest, ASavedFileLoadsBackEveryValue) {
    SetOffline(true);
    const std::filesystem::path path = SaveFixed("round.dp1");
    const auto saved = BoundSnapshot();
    Glmx().parameters.Clear();
    Glmx().derived = {};
    m_chooser.Queue(path.string());
    ASSERT_TRUE(LoadDeviceDataFile(m_hooks));
    EXPECT_EQ(BoundSnapshot(), saved);
    EXPECT_EQ(Glmx().parameters.Text("Descriptor"), "TANK 1 LEVEL");
}

TEST_F(GlmxDataFileTest, TheChooserOffersGlmxFilesAndRemembersTheFolder) {
    // Nothing stored yet: the program's data folder.
    const std::string dataFolder =
        (df::DefaultSettingsPath().parent_path() / kProductFolder / kDataFolder).string();
    SaveFixed("tanks.dp1");
    m_chooser.Queue(std::nullopt);
    EXPECT_FALSE(LoadDeviceDataFile(m_hooks));

    ASSERT_EQ(m_chooser.Asked().size(), 2U);
    const kv::appkit::FileChoice& save = m_chooser.Asked()[0];
    EXPECT_EQ(save.mode, kv::appkit::FileChoice::Mode::Save);
    EXPECT_EQ(save.folder, dataFolder);
    EXPECT_EQ(save.defaultExtension, "dp1");
    EXPECT_EQ(save.filter, "GLMX Dump Files | *.dp1|All Files |*.*||");
    EXPECT_TRUE(save.promptOverwrite);
    const kv::appkit::FileChoice& open = m_chooser.Asked()[1];
    EXPECT_EQ(open.mode, kv::appkit::FileChoice::Mode::Open);
    EXPECT_EQ(open.defaultExtension, "dp1");
    EXPECT_EQ(open.filter, save.filter);
    // The saved file's folder, remembered under [DIR_GLMX] DUMP2GLMX.
    EXPECT_EQ(open.folder, m_scratch.Root().string());
    EXPECT_EQ(kv::platform::GetPrivateProfileString("DIR_GLMX", "DUMP2GLMX", "",
                                                    df::DefaultSettingsPath()),
              Scratch("tanks.dp1").string());
}

TEST_F(GlmxDataFileTest, ACancelledSaveWritesNothing) {
    SetFixedValues();
    EXPECT_FALSE(SaveDeviceDataFile(m_hooks));
    EXPECT_EQ(m_chooser.Asked().size(), 1U);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_scratch.Root())) {
        EXPECT_NE(entry.path().extension(), ".dp1") << entry.path();
    }
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(GlmxDataFileTest, AFileThatCannotBeWrittenIsToldAndTheValuesStay) {
    const std::filesystem::path cases[] = {
        Scratch("no such folder") / "tank.dp1",  // its folder is missing
        m_scratch.Root() / "run",                // a folder, not a file
    };
    for (const std::filesystem::path& path : cases) {
        SCOPED_TRACE(path.string());
        SetFixedValues();
        const auto before = BoundSnapshot();
        ForgetBoxes();
        m_chooser.Queue(path.string());
        EXPECT_FALSE(SaveDeviceDataFile(m_hooks));
        ASSERT_EQ(Boxes().size(), 1U);
        EXPECT_NE(Boxes()[0].find(path.string()), std::string::npos) << Boxes()[0];
        EXPECT_FALSE(std::filesystem::is_regular_file(path));
        EXPECT_EQ(BoundSnapshot(), before);
    }
    // The wait cursor went off after each failed save.
    EXPECT_EQ(m_waits, (std::vector<bool>{true, false, true, false}));
}

// A save over an existing file that fails half way (a message the file cannot hold, after the
// header, tag, descriptor and date are written) leaves the old file byte for byte and nothing
// beside it; the next save that succeeds replaces it whole.
TEST_F(GlmxDataFileTest, ASaveThatFailsHalfWayLeavesTheOldFile) {
    const std::filesystem::path folder = Scratch("saves");
    std::filesystem::create_directories(folder);
    const std::filesystem::path path = SaveFixed("saves/tank.dp1");
    const std::string old = ReadTextFile(path);
    ASSERT_FALSE(old.empty());
    const auto folderFiles = [&folder] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    };

    SetFixedValues();
    test::SetText("Tag", "OTHER");
    test::SetText("Message", "TWO\nLINES");
    ForgetBoxes();
    m_chooser.Queue(path.string());
    EXPECT_FALSE(SaveDeviceDataFile(m_hooks));
    ASSERT_EQ(Boxes().size(), 1U);
    EXPECT_NE(Boxes()[0].find(path.string()), std::string::npos) << Boxes()[0];
    EXPECT_EQ(ReadTextFile(path), old);
    EXPECT_EQ(folderFiles(), std::vector<std::string>{"tank.dp1"});

    test::SetText("Message", "ONE LINE");
    m_chooser.Queue(path.string());
    EXPECT_TRUE(SaveDeviceDataFile(m_hooks));
    EXPECT_EQ(kv::platform::GetPrivateProfileString("DATA", "Tag", "", path), "OTHER");
    EXPECT_EQ(kv::platform::GetPrivateProfileString("DATA", "Message", "", path), "ONE LINE");
    EXPECT_EQ(folderFiles(), std::vector<std::string>{"tank.dp1"});
}

// The Monitor's Save GLMX Data asks first; Cancel opens no dialog.
TEST_F(GlmxDataFileTest, SaveGlmxDataAsksBeforeTheDialog) {
    SetFixedValues();
    m_notifier.QueueAnswer(IDCANCEL);
    OnSaveGlmxData(m_hooks);
    EXPECT_TRUE(m_chooser.Asked().empty());
    EXPECT_EQ(Boxes(), std::vector<std::string>{Text("sCL102")});

    ForgetBoxes();
    const std::filesystem::path path = Scratch("asked.dp1");
    m_notifier.QueueAnswer(IDOK);
    m_chooser.Queue(path.string());
    OnSaveGlmxData(m_hooks);
    EXPECT_EQ(Boxes(), std::vector<std::string>{Text("sCL102")});
    EXPECT_EQ(kv::platform::GetPrivateProfileString("DATA", "Tag", "", path), "TANK 1");
}

// --- Loading -------------------------------------------------------------------------------------

// Only a "LEV1.0" file is taken: any other kind is refused with sAP9 and the dialog opens again,
// until a GLMX file is chosen or the dialog is cancelled.
TEST_F(GlmxDataFileTest, OnlyAGlmxFileIsLoadedTheOthersOpenTheDialogAgain) {
    SetOffline(true);
    const std::filesystem::path glmx = SaveFixed("glmx.dp1");
    const std::filesystem::path jvp2 = Scratch("valve.dp1");
    WriteTextFile(jvp2, "[TYPE]\nDevice=JVP2.0\n[DATA]\nTag=VALVE\n");
    const std::filesystem::path bare = Scratch("bare.dp1");
    WriteTextFile(bare, "[DATA]\nTag=BARE\n");
    for (const bool chooseGlmx : {false, true}) {
        SCOPED_TRACE(chooseGlmx ? "then a GLMX file" : "then cancelled");
        Glmx().parameters.Clear();
        ForgetBoxes();
        m_chooser.Queue(jvp2.string());
        m_chooser.Queue(bare.string());
        m_chooser.Queue(chooseGlmx ? std::optional<std::string>(glmx.string()) : std::nullopt);
        EXPECT_EQ(LoadDeviceDataFile(m_hooks), chooseGlmx);
        EXPECT_EQ(Boxes(), (std::vector<std::string>{Text("sAP9"), Text("sAP9")}));
        EXPECT_EQ(Glmx().parameters.Text("Tag"), chooseGlmx ? "TANK 1" : "");
    }
}

TEST_F(GlmxDataFileTest, AFileThatCannotBeReadIsToldAndNothingIsLoaded) {
    SetOffline(true);
    SetFixedValues();
    const auto before = BoundSnapshot();
    const std::filesystem::path missing = Scratch("gone.dp1");
    const std::filesystem::path folder = m_scratch.Root() / "run";
    m_chooser.Queue(missing.string());
    m_chooser.Queue(folder.string());
    EXPECT_FALSE(LoadDeviceDataFile(m_hooks));
    const std::vector<std::string> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 2U);
    EXPECT_EQ(boxes[0], "Could not read the device data file " + missing.string() + ".");
    EXPECT_EQ(boxes[1], "Could not read the device data file " + folder.string() + ".");
    EXPECT_EQ(BoundSnapshot(), before);
    EXPECT_EQ(m_chooser.Asked().size(), 3U);
}

// A file that lacks keys is refused with a message naming the file and the keys: nothing of it
// is loaded (a restore would write the gaps as zeros: a level range 0..0, no displacer).
TEST_F(GlmxDataFileTest, AFileMissingKeysIsRefusedAndChangesNothing) {
    SetOffline(true);
    SetFixedValues();
    const auto before = BoundSnapshot();
    const std::filesystem::path path = Scratch("sparse.dp1");
    WriteTextFile(path, "[TYPE]\nDevice=LEV1.0\n[DATA]\nDescriptor=SPARE TANK\nOutputRate=10.0\n");
    m_chooser.Queue(path.string());
    EXPECT_FALSE(LoadDeviceDataFile(m_hooks));
    EXPECT_EQ(BoundSnapshot(), before);
    const std::vector<std::string> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1U);
    EXPECT_NE(boxes[0].find(path.string()), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[0].find("Missing keys: Tag, Date, Message"), std::string::npos) << boxes[0];
}

struct ControllerCase {
    const char* name;
    const char* data;  // the [DATA] lines
    std::int16_t kp, ti, outRateLimit, manualResetBias, deadBand;
};

// The controller's counts from the file's engineering values: trunc(x + 0.5), the rate with the
// file's PCount (0 as 1) and line frequency (ConfigFlag3 bit 5: 0.12 s, else 0.1 s). The file is
// whole, its controller values 0 but for the case's.
constexpr char kControllerZero[] =
    "CtrlP=0.00\nCtrlI=0.0\nOutputRate=0.0\nResetBias=0.0\nCtrlDZ=0.00\n";
const ControllerCase kControllerCases[] = {
    {"PCount0At60Hz", "CtrlRate=0\nConfig3=0\nOutputRate=10.0\n", 0, 0, 164, 0, 0},
    {"PCount4At50Hz", "CtrlRate=4\nConfig3=32\nOutputRate=2.5\n", 0, 0, 197, 0, 0},
    {"NegativeRate", "CtrlRate=4\nConfig3=0\nOutputRate=-2.5\n", 0, 0, -163, 0, 0},
    {"PidGains", "CtrlP=1.15\nCtrlI=5.5\n", 115, 55, 0, 0, 0},
    {"BiasAndDeadZone", "ResetBias=12.5\nCtrlDZ=0.25\n", 0, 0, 0, 2048, 41},
    // Beyond the 16-bit counts the value is held at the end, not wrapped to the other sign.
    {"GainPastTheCounts", "CtrlP=400.00\n", 32767, 0, 0, 0, 0},
};

class GlmxControllerKeyTest : public GlmxDataFileTest,
                              public ::testing::WithParamInterface<ControllerCase> {};

TEST_P(GlmxControllerKeyTest, TheCountsFollowTheEngineeringValues) {
    const ControllerCase& c = GetParam();
    SetOffline(true);
    const std::filesystem::path path =
        WholeFileWith("controller.dp1", std::string(kControllerZero) + c.data);
    Glmx().parameters.Clear();
    m_chooser.Queue(path.string());
    ASSERT_TRUE(LoadDeviceDataFile(m_hooks));
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(Bound<std::int16_t>("Kp"), c.kp);
    EXPECT_EQ(Bound<std::int16_t>("Ti"), c.ti);
    EXPECT_EQ(Bound<std::int16_t>("OutRateLimit"), c.outRateLimit);
    EXPECT_EQ(Bound<std::int16_t>("ManualResetBias"), c.manualResetBias);
    EXPECT_EQ(Bound<std::int16_t>("DeadBand"), c.deadBand);
}

INSTANTIATE_TEST_SUITE_P(Keys, GlmxControllerKeyTest, ::testing::ValuesIn(kControllerCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct TextCase {
    const char* name;
    const char* key;
    const char* value;  // as the file holds it
    const char* variable;
    const char* loaded;
};

// Texts are read whole: the padding and trailing blanks go, inner blanks stay, and a hand-edited
// text longer than its field is cut to it.
const TextCase kTextCases[] = {
    {"PaddedTag", "Tag", "  TANK 1", "Tag", "TANK 1"},
    {"InnerBlanksKept", "Descriptor", "TANK 1 LEVEL    ", "Descriptor", "TANK 1 LEVEL"},
    {"LongTagCut", "Tag", "ABCDEFGHIJKL", "Tag", "ABCDEFGH"},
    {"LongDescriptorCut", "Descriptor", "0123456789ABCDEFGHIJ", "Descriptor", "0123456789ABCDEF"},
    {"QuotedBlanksStripped", "Message", "\"LEVEL OK   \"", "Message", "LEVEL OK"},
    {"LongMessageCut", "Message", "THE MESSAGE OF THIS TRANSMITTER IS TOO LONG", "Message",
     "THE MESSAGE OF THIS TRANSMITTER "},
    {"BlankTag", "Tag", "        ", "Tag", ""},
};

class GlmxTextKeyTest : public GlmxDataFileTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(GlmxTextKeyTest, TextsAreReadWholeAndCutToTheirFields) {
    const TextCase& c = GetParam();
    SetOffline(true);
    const std::filesystem::path path =
        WholeFileWith("texts.dp1", std::string(c.key) + "=" + c.value + "\n");
    Glmx().parameters.Clear();
    m_chooser.Queue(path.string());
    ASSERT_TRUE(LoadDeviceDataFile(m_hooks));
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(Glmx().parameters.Text(c.variable), c.loaded);
    // The terminator of the field stays.
    const std::span<std::uint8_t> slot = GlmxBoundSlot(c.variable);
    EXPECT_EQ(slot.back(), 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, GlmxTextKeyTest, ::testing::ValuesIn(kTextCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GlmxDataFileTest, TheDateIsReadDayMonthYear) {
    SetOffline(true);
    const std::filesystem::path path = WholeFileWith("date.dp1", "Date=03072031\n");
    m_chooser.Queue(path.string());
    ASSERT_TRUE(LoadDeviceDataFile(m_hooks));
    const std::uint8_t* date = BoundBytes("Date");
    EXPECT_EQ((std::vector<int>{date[0], date[1], date[2]}), (std::vector<int>{3, 7, 131}));
}

struct Identity {
    std::uint8_t hwRev, swRev, txRev, cmdRev;
    std::uint32_t deviceId;
    friend bool operator==(const Identity&, const Identity&) = default;
};

Identity BoundIdentity() {
    return {Bound<std::uint8_t>("HWRev"), Bound<std::uint8_t>("SWRev"),
            Bound<std::uint8_t>("TXRev"), Bound<std::uint8_t>("CmdRev"),
            Bound<std::uint32_t>("DeviceID")};
}

// The fixed values' identity, which the saved file holds.
constexpr Identity kFileIdentity{5, 3, 1, 5, 0x006401};

struct IdentityCase {
    const char* name;
    bool offline;
    Identity connected;  // the bound identity before the load
    bool warned;         // sAP10
    bool fileIdentity;
};

// Online the connected transmitter's identity and revisions stay, and a file of other hardware
// or transmitter revisions is loaded after sAP10 (another software or command revision says
// nothing); offline the file's identity is the device's.
const IdentityCase kIdentityCases[] = {
    {"OnlineSameRevisions", false, {5, 9, 1, 6, 0x000777}, false, false},
    {"OnlineOtherHardware", false, {4, 3, 1, 5, 0x000777}, true, false},
    {"OnlineOtherTransmitter", false, {5, 3, 2, 5, 0x000777}, true, false},
    {"Offline", true, {4, 9, 2, 6, 0x000777}, false, true},
};

class GlmxIdentityTest : public GlmxDataFileTest,
                         public ::testing::WithParamInterface<IdentityCase> {};

TEST_P(GlmxIdentityTest, OnlineTheConnectedIdentityStays) {
    const IdentityCase& c = GetParam();
    const std::filesystem::path path = SaveFixed("identity.dp1");
    SetOffline(c.offline);
    Glmx().parameters.Clear();
    SetBound<std::uint8_t>("MfgID", kGlmxMfgId);
    SetBound<std::uint8_t>("DeviceType", kGlmxDeviceType);
    SetBound("HWRev", c.connected.hwRev);
    SetBound("SWRev", c.connected.swRev);
    SetBound("TXRev", c.connected.txRev);
    SetBound("CmdRev", c.connected.cmdRev);
    SetBound("DeviceID", c.connected.deviceId);
    m_chooser.Queue(path.string());

    ASSERT_TRUE(LoadDeviceDataFile(m_hooks));

    EXPECT_EQ(Boxes(),
              c.warned ? std::vector<std::string>{Text("sAP10")} : std::vector<std::string>{});
    EXPECT_TRUE(BoundIdentity() == (c.fileIdentity ? kFileIdentity : c.connected));
    EXPECT_EQ(Bound<std::uint8_t>("MfgID"), kGlmxMfgId);
    EXPECT_EQ(Bound<std::uint8_t>("DeviceType"), kGlmxDeviceType);
    // The rest is the file's, the polling address too.
    EXPECT_EQ(Glmx().parameters.Text("Tag"), "TANK 1");
    EXPECT_EQ(Bound<float>("Level"), 7.25f);
    EXPECT_EQ(Bound<std::uint8_t>("PollingAddress"), 2);
}

INSTANTIATE_TEST_SUITE_P(Revisions, GlmxIdentityTest, ::testing::ValuesIn(kIdentityCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kv::glmx::glmx_data_file_test
