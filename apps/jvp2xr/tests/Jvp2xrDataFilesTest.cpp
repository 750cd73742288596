/*
 * Runs the loading and saving of device data files against real files in a scratch folder. A
 * queued chooser stands in for the file dialog, a scripted notifier collects the message boxes,
 * and loaded values land in the shared Jvp2xr() state, where the tests read them. Because that
 * state outlives a test, the fixture resets it before and after, and tests that loop over loads
 * reset it in each round. The last test takes its values from a device on the test line, saves
 * them, wipes some and loads them back.
 */
#include "datafile/Jvp2xrDataFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "Jvp2xrMonitorFixture.h"
#include "datafile/Jvp2xrDataKeys.h"
#include "helpers/Jvp2xrBound.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/ProfileFile.h"
#include "kv/rc/ProgramTexts.h"
#include "monitor/Jvp2xrMonitorModel.h"
#include "settings/ApplicationRegistry.h"
#include "settings/ProductSettings.h"
#include "startup/Jvp2xrStartup.h"
#include "startup/Jvp2xrGlobals.h"

namespace kv::jvp2xr {
namespace data_files_test {

// Expected messages are looked up by symbol, so the tests hold whatever the wording is. The texts
// must have been loaded first, which the fixture's constructor does.
std::string DataFilesText(const char* symbol) {
    return std::string(kv::rc::ProgramText(symbol));
}

// A chooser that answers from a queue (nothing left: cancel) and counts what it was asked.
struct DataFilesChooser {
    std::vector<std::string> answers;
    int asked = 0;
    // The returned function keeps a pointer to this object, so the object must outlive the hooks
    // and stay where it is. Answers may be refilled later, as the function reads the queue when it
    // is called.
    kv::appkit::FileChooser Chooser() {
        return [this](const kv::appkit::FileChoice&) -> std::optional<std::string> {
            ++asked;
            if (answers.empty()) {
                return std::nullopt;
            }
            std::string answer = answers.front();
            answers.erase(answers.begin());
            return answer;
        };
    }
};

class Jvp2xrDataFilesTest : public ::testing::Test {
protected:
    // The scratch environment is already in place when this body runs. The state is reset before
    // the application is registered with pointers into it, and the settings path then moves into
    // the scratch folder.
    Jvp2xrDataFilesTest() {
        std::filesystem::create_directories(kv::devframework::DefaultSettingsPath().parent_path());
        std::string error;
        kv::rc::LoadProgramTexts("jvp2xr", error);
        ResetJvp2xr();
        ResetMonitorState();
        kv::devframework::RegisterApplication(
            {kProductSection, kProgramTitle, &Jvp2xr().frameworkGlobals, &Jvp2xr().boundValues});
        kv::devframework::SetSettingsPath(m_scratch.Root() / "KVSettings.ini");
        m_hooks.chooser = m_chooser.Chooser();
    }
    // Runs before the members are destroyed, so the settings path is cleared while the scratch
    // folder still exists. The registration with its pointers is dropped before the state is
    // reset.
    ~Jvp2xrDataFilesTest() override {
        kv::devframework::SetSettingsPath({});
        kv::devframework::RegisterApplication({});
        ResetJvp2xr();
        kv::rc::SetProgramTexts(nullptr);
    }
    std::string PathOf(const char* name) const { return (m_scratch.Root() / name).string(); }
    // The stream closes on return, so the file is complete on disk before another writer or the
    // loader opens it.
    static void WriteFile(const std::string& path, const std::string& text) {
        std::ofstream out(path);
        out << text;
    }
    // A whole data file: `header`, every key of the table from the bound values, then `edits`.
    static void WriteWholeFile(const std::string& path, const std::string& header,
                               const std::vector<std::pair<const char*, const char*>>& edits) {
        // The order matters: writing the header replaces the whole file, the table's keys then go
        // in, and the edits come last so that they override the values just written.
        WriteFile(path, header);
        WriteDeviceDataKeys(path);
        for (const auto& [key, value] : edits) {
            ASSERT_TRUE(kv::platform::WritePrivateProfileString("DATA", key, value, path));
        }
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& box : m_notifier.Boxes()) {
            texts.push_back(box.text);
        }
        return texts;
    }

    // Declared first and so destroyed last, after the members that work with it. The hooks follow
    // the chooser because their function points to it.
    kv::hartio::test::ScratchEnvironment m_scratch;
    kv::platform::ScriptedNotifier m_notifier;
    DataFilesChooser m_chooser;
    DataFileHooks m_hooks;
};

TEST_F(Jvp2xrDataFilesTest, AFileOfAnotherDeviceIsRefusedAndTheDialogOpensAgain) {
    const std::string wrong = PathOf("wrong.dp2");
    const std::string right = PathOf("right.dp1");
    WriteFile(wrong, "[TYPE]\nDevice=JVP3\n[DATA]\nTag=\"WRONG\"\n");
    WriteWholeFile(right, "[TYPE]\nDevice=JVP2.0\nHWRev=0\nTXRev=0\n[DATA]\n",
                   {{"Tag", "\"RIGHT\""}, {"DeviceType", "201"}});
    // The first answer is refused with one message and the dialog asks again; the second is
    // loaded. That makes two questions, one box and a result of 1.
    m_chooser.answers = {wrong, right};
    EXPECT_EQ(LoadDeviceDataFile(m_hooks, false), 1);
    EXPECT_EQ(m_chooser.asked, 2);
    EXPECT_EQ(Texts(), std::vector<std::string>{DataFilesText("sAP9")});
    EXPECT_EQ(Jvp2xr().parameters.Text("Tag"), "RIGHT");
    EXPECT_EQ(DeviceGeneration(), 2) << "DeviceType 201: the older positioner's file";
}

TEST_F(Jvp2xrDataFilesTest, CancelLoadsNothing) {
    WriteFile(PathOf("wrong.dp2"), "[TYPE]\nDevice=JVP3\n");
    // One refused file, then an empty queue: the second question is answered with a cancel, so the
    // load returns 0 and the tag stays empty.
    m_chooser.answers = {PathOf("wrong.dp2")};
    EXPECT_EQ(LoadDeviceDataFile(m_hooks, false), 0);
    EXPECT_EQ(m_chooser.asked, 2);
    EXPECT_EQ(Jvp2xr().parameters.Text("Tag"), "");
}

TEST_F(Jvp2xrDataFilesTest, OtherRevisionsWarnOnlineAndTheLoadGoesOn) {
    const std::string file = PathOf("other.dp2");
    WriteWholeFile(file, "[TYPE]\nDevice=JVP2A.0\nHWRev=2\nTXRev=9\n[DATA]\n",
                   {{"Tag", "\"OTHER\""}});
    struct Case {
        int offline;
        int hwRev;
        int txRev;
        bool warned;
    };
    // The file's header says HWRev 2 and TXRev 9. Online, a difference in either one is enough for
    // the warning; offline, even two differences stay silent.
    const Case cases[] = {{0, 2, 9, false}, {0, 3, 9, true}, {0, 2, 8, true}, {1, 3, 8, false}};
    for (const Case& c : cases) {
        ResetJvp2xr();
        Jvp2xr().frameworkGlobals.Offline = c.offline;
        Jvp2xr().boundValues.HWRev = static_cast<std::uint8_t>(c.hwRev);
        SetBound<std::uint8_t>("TXRev", static_cast<std::uint8_t>(c.txRev));
        // The notifier keeps the boxes of earlier rounds, so the count taken before the load marks
        // where this round's messages begin.
        const std::size_t before = m_notifier.Boxes().size();
        m_chooser.answers = {file};
        EXPECT_EQ(LoadDeviceDataFile(m_hooks, false), 1);
        const std::vector<std::string> texts = Texts();
        const std::vector<std::string> shown(texts.begin() + static_cast<long>(before), texts.end());
        EXPECT_EQ(shown, c.warned ? std::vector<std::string>{DataFilesText("sAP10")}
                                  : std::vector<std::string>{})
            << c.offline << " " << c.hwRev << " " << c.txRev;
        EXPECT_EQ(Jvp2xr().parameters.Text("Tag"), "OTHER");
    }
}

// Online the file is another device's as far as the identity goes: the connected device keeps
// its type, ID, revisions, firmware number and polling address; offline the file's are taken.
TEST_F(Jvp2xrDataFilesTest, OnlineTheConnectedDevicesIdentityStays) {
    const std::string file = PathOf("other-unit.dp2");
    WriteWholeFile(file, "[TYPE]\nDevice=JVP2A.0\nHWRev=4\nTXRev=1\n[DATA]\n",
                   {{"Tag", "\"CLONE\""}, {"DeviceType", "206"}, {"DeviceID", "777"},
                    {"MfgID", "99"}, {"HWRev", "4"}, {"SWRev", "1"}, {"TXRev", "1"},
                    {"PollingAddress", "12"}});
    struct Case {
        const char* name;
        int offline;
        int deviceType;
        std::uint32_t deviceId;
        int hwRev;
        int polling;
        std::uint16_t firmware;
    };
    // Online the values set below must survive the load; offline the file's replace them. The
    // firmware number 40101 then fits the file's revisions: 4 x 10000 for HWRev 4, and 1 x 100 + 1
    // for the two revisions of 1.
    const Case cases[] = {{"online", 0, 202, 5150, 3, 0, 30300},
                          {"offline", 1, 206, 777, 4, 12, 40101}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetJvp2xr();
        Jvp2xr().frameworkGlobals.Offline = c.offline;
        SetBound<std::uint8_t>("DeviceType", 202);
        Jvp2xr().boundValues.DeviceID = 5150;
        Jvp2xr().boundValues.HWRev = 3;
        SetBound<std::uint8_t>("TXRev", 3);
        SetBound<std::uint8_t>("PollingAddress", 0);
        // Set directly and not derived from the revisions, so that the online case can tell a kept
        // number from one worked out anew.
        Jvp2xr().firmwareNumber = 30300;
        m_chooser.answers = {file};
        ASSERT_EQ(LoadDeviceDataFile(m_hooks, false), 1);
        EXPECT_EQ(Jvp2xr().parameters.Text("Tag"), "CLONE");
        EXPECT_EQ(Bound<std::uint8_t>("DeviceType"), c.deviceType);
        EXPECT_EQ(Jvp2xr().boundValues.DeviceID, c.deviceId);
        EXPECT_EQ(Jvp2xr().boundValues.HWRev, c.hwRev);
        EXPECT_EQ(Bound<std::uint8_t>("PollingAddress"), c.polling);
        EXPECT_EQ(Jvp2xr().firmwareNumber, c.firmware);
        EXPECT_EQ(CurrentDataFilePath(), file);
    }
}

TEST_F(Jvp2xrDataFilesTest, TheOfflineStartReadsTheNamedFileWithoutDialogOrTypeCheck) {
    const std::string file = PathOf("start.dp2");
    // A Device entry that the dialog's type check would refuse, so a successful load shows that
    // this path skips the check.
    WriteWholeFile(file, "[TYPE]\nDevice=SOMETHING\n[DATA]\n",
                   {{"Tag", "\"START\""}, {"Config2", "32"}});
    Jvp2xr().frameworkGlobals.Offline = 1;
    Jvp2xr().launch.offlineFileRequested = 1;
    Jvp2xr().launch.offlineFileName = file;
    EXPECT_EQ(LoadDeviceDataFile(m_hooks, true), 1);
    EXPECT_EQ(m_chooser.asked, 0);
    EXPECT_TRUE(m_notifier.Boxes().empty());
    EXPECT_EQ(Jvp2xr().parameters.Text("Tag"), "START");
    // The file gives no index of its own in the edits, just Config2 as 32; the load derives the
    // characterization index 2 from it.
    EXPECT_EQ(Jvp2xr().characterizationIndex, 2);
    // Without the startup flag the dialog opens.
    EXPECT_EQ(LoadDeviceDataFile(m_hooks, false), 0);
    EXPECT_EQ(m_chooser.asked, 1);
}

TEST_F(Jvp2xrDataFilesTest, ASaveIntoAFolderThatCannotBeWrittenIsReportedAndNotSaved) {
    // An ordinary file takes the name that the path below uses as a folder, so creating device.dp2
    // under it has to fail.
    WriteFile(PathOf("plain"), "");
    const std::string file = PathOf("plain") + "/device.dp2";
    m_chooser.answers = {file};
    EXPECT_EQ(SaveDeviceDataFile(m_hooks), 0);
    ASSERT_EQ(m_notifier.Boxes().size(), 1U);
    EXPECT_NE(m_notifier.Boxes()[0].text.find(file), std::string::npos)
        << m_notifier.Boxes()[0].text;
    // A cancel returns 0 just like the failed write. What sets them apart is the box: the count
    // stays at 1.
    m_chooser.answers.clear();
    EXPECT_EQ(SaveDeviceDataFile(m_hooks), 0) << "cancelled";
    EXPECT_EQ(m_notifier.Boxes().size(), 1U);
}

TEST_F(Jvp2xrDataFilesTest, SavingTheOlderPositionerWritesThisOnesTypeAndTheHeader) {
    const std::string file = PathOf("saved.dp2");
    SetBound<std::uint8_t>("DeviceType", kOlderDeviceType);
    Jvp2xr().boundValues.HWRev = 4;
    SetBound<std::uint8_t>("TXRev", 6);
    SetBound<std::uint8_t>("SWRev", 2);
    int readReport = 0;
    // Counts the calls, since the save must have the report data read exactly once before it is
    // done.
    m_hooks.readReportData = [&] { ++readReport; };
    m_chooser.answers = {file};
    EXPECT_EQ(SaveDeviceDataFile(m_hooks), 1);
    EXPECT_EQ(readReport, 1);
    using kv::platform::GetPrivateProfileString;
    // The default is an empty string, so a key that was not written fails the comparison.
    EXPECT_EQ(GetPrivateProfileString("TYPE", "Device", "", file), "JVP2A.0");
    EXPECT_EQ(GetPrivateProfileString("TYPE", "HWRev", "", file), "4");
    EXPECT_EQ(GetPrivateProfileString("TYPE", "TXRev", "", file), "6");
    EXPECT_EQ(GetPrivateProfileString("DATA", "DeviceType", "", file), "202");
    // The generation is settled when the file is chosen, before the save writes DeviceType 202
    // into it, hence 0 even though the file now has a type.
    EXPECT_EQ(DeviceGeneration(), 0) << "a new file has no DeviceType when chosen";
}

class Jvp2xrDataFilesLineTest : public test::Jvp2xrMonitorLine {};

TEST_F(Jvp2xrDataFilesLineTest, SaveThenLoadGivesTheDevicesValuesBack) {
    StartLine();
    RunProgram([&] {
        Jvp2xrMonitorModel model(m_view);
        ASSERT_TRUE(model.OnInitDialog());
        DataFilesChooser chooser;
        const std::string file = (m_scratch.Root() / "device.dp2").string();
        // The same path twice: the first answer is for the save, the second for the load.
        chooser.answers = {file, file};
        DataFileHooks hooks;
        hooks.chooser = chooser.Chooser();
        Jvp2xr().boundValues.Custom = {10, 20, 30, 40, 255, 255, 255, 255, 255, 255,
                                       255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
        ASSERT_EQ(SaveDeviceDataFile(hooks), 1);
        const std::string tag = Jvp2xr().parameters.Text("Tag");
        // A copy by value, not a reference. It has to keep the saved values while the live ones
        // are wiped below.
        const auto framework = Jvp2xr().boundValues;
        const std::uint8_t flags2 = Bound<std::uint8_t>("ConfigFlags2");
        const float lrv = Bound<float>("LRV");
        EXPECT_FALSE(tag.empty());

        // Without this wiping the checks would pass even if the load did nothing. The values put
        // in differ from the saved ones, and the tag is cleared over its full width.
        std::memset(BoundBytes("Tag"), 0, Jvp2xr().parameters.Width("Tag"));
        SetBound<std::uint8_t>("ConfigFlags2", 0);
        SetBound<float>("LRV", -1.0F);
        Jvp2xr().boundValues.AssyNumber = 0;
        Jvp2xr().boundValues.Custom.fill(0);
        ASSERT_EQ(LoadDeviceDataFile(hooks, false), 1);
        EXPECT_EQ(Jvp2xr().parameters.Text("Tag"), tag);
        EXPECT_EQ(Bound<std::uint8_t>("ConfigFlags2"), flags2);
        // Compared exactly, so the number written to the file as text must carry enough digits to
        // give the same float back.
        EXPECT_EQ(Bound<float>("LRV"), lrv);
        EXPECT_EQ(Jvp2xr().boundValues.AssyNumber, framework.AssyNumber);
        EXPECT_EQ(Jvp2xr().boundValues.Custom, framework.Custom);
        EXPECT_TRUE(m_notifier.Boxes().empty()) << "same device: no revision warning";
        EXPECT_EQ(chooser.asked, 2);
    });
}

}  // namespace data_files_test
}  // namespace kv::jvp2xr
