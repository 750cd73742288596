// The program's report: its device reads on the wire against the simulated adapter through the
// real server, and its keywords over the adapter's variables.

#include "report/PallasReport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "PallasLineFixture.h"
#include "device/CHartDevice.h"
#include "hart/HartLock.h"
#include "io/CHartIoLink.h"
#include "kv/hartcmds/variables/CHartVariableMap.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/hartsim/FaultInjector.h"
#include "kv/hartsim/FrameLog.h"
#include "kv/platform/Paths.h"
#include "kv/platform/ProfileFile.h"
#include "kv/rc/ProgramTexts.h"
#include "report/CRtfReport.h"
#include "report/PallasKeywords.h"
#include "report/ReportSetupModel.h"
#include "report/TemplateCopy.h"
#include "report/UnitCodeTable.h"
#include "settings/ProductSettings.h"
#include "startup/PallasState.h"

namespace kv::pallas {
namespace pallasreporttest {

// A command the device received, and whether the report's lock was held meanwhile.
struct Received {
    int command;
    bool lockHeld;
    friend bool operator==(const Received&, const Received&) = default;
};

// Every test starts with a connected adapter, and the requests are judged as the simulated device
// received them.
class PallasReportWireTest : public test::PallasLineTest {
protected:
    void SetUp() override {
        test::PallasLineSetup setup;
        setup.mustConnect = true;
        // A fatal failure inside Start is passed on, so a test body does not run against an
        // adapter that never connected.
        ASSERT_NO_FATAL_FAILURE(Start(setup));
    }

    // The commands in order; the server repeats a refused request (its retries), which counts
    // as one command here.
    std::vector<Received> ReceivedCommands() {
        // Keeps the lock state seen with each request, so one comparison checks both the order and
        // the locking.
        std::vector<Received> commands;
        for (const test::SentRequest& s : DistinctRequests()) {
            commands.push_back({s.request.command, s.locked});
        }
        return commands;
    }
};

TEST_F(PallasReportWireTest, ReadsTheFiveCommandsInOrderUnderTheLock) {
    // One run of the report: which command the gate turns down, whether the program is offline,
    // and the commands expected on the wire.
    struct WireCase {
        const char* name;
        int refused;  // the gate refuses this command (0: none)
        bool offline;
        std::vector<int> want;
    };
    // A refused command drops out alone and the rest keep their order. Refusing 200 changes
    // nothing, as the report does not ask the gate about it; offline sends nothing at all.
    const WireCase cases[] = {
        {"allAllowed", 0, false, {200, 139, 2, 137, 142}},
        {"139Refused", 139, false, {200, 2, 137, 142}},
        {"142Refused", 142, false, {200, 139, 2, 137}},
        {"200IsNeverGated", 200, false, {200, 139, 2, 137, 142}},
        {"offline", 0, true, {}},
    };
    for (const WireCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one adapter, so the requests of the case before would otherwise be
        // counted again.
        ClearWire();
        kv::appkit::ReportOptions options = PallasReportOptions(nullptr);
        const int refused = c.refused;
        // The program's own gate is copied out before it is replaced; the new one can only refuse
        // more than it did, never allow more.
        const auto gate = options.commandAllowed;
        options.commandAllowed = [gate, refused](int command) {
            return command != refused && gate(command);
        };
        // Capturing the case by reference is enough, since the report is gone before the loop
        // moves on.
        options.offline = [&c] { return c.offline; };
        kv::appkit::CRtfReport report(std::move(options));
        report.ReadReportData();
        std::vector<Received> want;
        for (const int command : c.want) {
            // Each command is expected with the lock held, so a read made outside the lock fails
            // even when the order is right.
            want.push_back({command, true});
        }
        EXPECT_EQ(ReceivedCommands(), want);
    }
}

// On the adapter 141 is the factory reset: a report never sends it, and reading a healthy
// device shows no box.
TEST_F(PallasReportWireTest, TheReportNeverSendsTheFactoryResetAndShowsNoBox) {
    kv::appkit::CRtfReport report(PallasReportOptions(nullptr));
    report.ReadReportData();
    EXPECT_TRUE(m_notifier.Boxes().empty());
    const auto received = ReceivedCommands();
    // Stops here on a wrong count, as the last check takes the final element of the list.
    ASSERT_EQ(received.size(), 5U);
    for (const Received& command : received) {
        EXPECT_NE(command.command, 141);
    }
    EXPECT_EQ(received.back().command, 142);
}

TEST_F(PallasReportWireTest, ALostReplyIsShownAndTheReportGoesOn) {
    // The server tries a request three times; all three go unanswered.
    const kv::hartsim::Fault lost{kv::hartsim::FaultKind::NoReply};
    // The three faults are used up by the tries of the first request, 200; the next command, 139,
    // is answered again.
    m_line.ScriptFaults(0, {lost, lost, lost});
    kv::appkit::CRtfReport report(PallasReportOptions(nullptr));
    report.ReadReportData();
    const auto boxes = m_notifier.Boxes();
    ASSERT_EQ(boxes.size(), 1U);
    // The box has to name the command that failed.
    EXPECT_NE(boxes[0].text.find("200"), std::string::npos) << boxes[0].text;
    std::vector<int> commands;
    for (const Received& received : ReceivedCommands()) {
        commands.push_back(received.command);
    }
    // 200 is listed once, because its three tries fold into one command, and the four after it are
    // still sent.
    EXPECT_EQ(commands, (std::vector<int>{200, 139, 2, 137, 142}));
}

TEST_F(PallasReportWireTest, TheAutomaticReportReadsTheDeviceAndFillsTheTemplate) {
    const auto temp = m_folder.Path() / "tmp";
    std::filesystem::create_directories(temp);
    // The finished report is written to the temporary folder, so TMPDIR is pointed into the test's
    // own folder, which has to exist by then.
    kv::devframework::test::ScopedEnvironmentVariable tmpdir("TMPDIR", temp.string());
    // The settings file is written below, and its folder may not exist yet.
    std::filesystem::create_directories(kv::devframework::DefaultSettingsPath().parent_path());
    const auto templatePath = m_folder.Path() / "device.rtf";
    // The temporary stream closes at the end of the statement, so the template is complete on disk
    // before the report reads it. The last keyword is written in lower case on purpose: it is not
    // a known one.
    std::ofstream(templatePath) << "{\\rtf1 $$DeviceName $$MfgID/$$DeviceType $$tag}";
    ASSERT_TRUE(kv::platform::WritePrivateProfileString(
        kPallasSection, "Report", templatePath.c_str(), kv::devframework::DefaultSettingsPath()));

    kv::appkit::ReportOptions options = PallasReportOptions(nullptr);
    std::vector<std::vector<std::string>> started;
    options.showBusy = {};
    // Records the path instead of opening the document, and reports success.
    options.openWithDesktop = [&started](const std::string& path) {
        started.push_back({path});
        return true;
    };
    // The slash cannot stay in a file name; the checks below expect an underscore in its place.
    options.deviceTag = [] { return std::string("FT/101"); };
    kv::appkit::CRtfReport report(std::move(options));
    ASSERT_EQ(report.CreateAutoReport(), 1);

    ASSERT_EQ(started.size(), 1U);
    const std::string output = started[0][0];
    EXPECT_EQ(std::filesystem::path(output).parent_path(), temp);
    const std::string name = std::filesystem::path(output).filename().string();
    EXPECT_EQ(name.substr(0, 6), "FT_101");
    // Six characters of tag, fourteen digits of date and time and four of extension make 24.
    EXPECT_EQ(name.size(), std::string("FT_101YYYYMMDDhhmmss.rtf").size()) << name;
    std::ifstream in(output, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The two numbers are the manufacturer and device type of the adapter; the lower-case tag
    // comes out as the unknown text, which shows that keywords are case-sensitive.
    EXPECT_EQ(text, "{\\rtf1 Pallas 101/205 ?????}");
    // The automatic report reads the device itself, with the same five commands as a direct read.
    EXPECT_EQ(ReceivedCommands().size(), 5U);
}

// The keywords read the adapter's variables as the definition file declares them.
class PallasKeywordTest : public ::testing::Test {
protected:
    // Builds an offline device with the adapter's definitions loaded, so the keywords work on
    // variables alone and need no line. The folder has to be set before the command map is loaded
    // from it.
    void SetUp() override {
        std::string error;
        // The texts stay loaded for the whole process, so only the first test in it has to load
        // them.
        if (kv::rc::ProgramTexts() == nullptr) {
            ASSERT_TRUE(kv::rc::LoadProgramTexts("pallas", error)) << error;
        }
        CHartDevice* device = CHartDevice::GetInstance(true);
        device->SetDefinitionFolder(KV_DEVICES_FOLDER);
        device->SetIoLink(new CHartIoLink());
        device->SetOffline(true);
        ASSERT_EQ(device->LoadCmdMapFor(101, 205, 0, true), 0);
    }
    // The device is a singleton; destroying it keeps values and maps from reaching the next test.
    void TearDown() override { CHartDevice::DestroyInstance(); }

    // Looks the variable up in the current map on each call, so it also works after another map is
    // loaded. The result is used unchecked: the name has to exist in that map.
    static CKvHartVariable& Var(const char* name) {
        return *CHartDevice::GetInstance(false)->GetCurrentVariableMap()->FindVariableByName(name,
                                                                                             true);
    }
    static void Set(const char* name, std::string text) { Var(name).Update(text); }

    kv::platform::ScriptedNotifier m_notifier;
};

TEST_F(PallasKeywordTest, EachKeywordFormatsItsVariables) {
    // One keyword, the variables set just before it is read, and the text expected for it.
    struct KeywordCase {
        const char* keyword;
        std::vector<std::pair<const char*, const char*>> values;  // variable, text
        const char* want;
    };
    // The numbers show the rules. HWRev 42 shifted right by 3 is 5. Loop times are divided by
    // 32000 and cut, so 64000 gives 2 and 31999 gives 0. Join status 1088 is 1024 plus 64, and the
    // 64 wins over the 1024 that alone means Operational. Codes without a name, such as join mode
    // 3 or unit 254, appear as the number. The lookup index 33, 0 and 01 are all unknown.
    const std::vector<KeywordCase> cases = {
        {"DeviceName", {}, "Pallas"},
        {"Tag", {{"Tag", "PV-101"}}, "PV-101"},
        // Text fields without the blanks that pad them; blanks inside stay.
        {"Tag", {{"Tag", "PALLAS1 "}}, "PALLAS1"},
        {"LongTag", {{"longTag", "FIELD ADAPTER 7            "}}, "FIELD ADAPTER 7"},
        {"Message", {{"Message", "        "}}, ""},
        {"HWRev", {{"HWRev", "42"}}, "5"},
        {"SWRev", {{"SWRev", "42"}}, "42"},
        {"DeviceID", {{"DeviceID", "16777215"}}, "16777215"},
        {"AssemblyNumber", {{"AssyNumber", "123456"}}, "123456"},
        {"WirelessMode", {{"wireless_mode", "1"}, {"join_status", "1024"}}, "Operational"},
        {"WirelessMode", {{"wireless_mode", "1"}, {"join_status", "1088"}}, "Join Failed"},
        {"WirelessMode", {{"wireless_mode", "1"}, {"join_status", "20"}}, "Joining"},
        {"WirelessMode", {{"wireless_mode", "1"}, {"join_status", "8"}}, "Searching"},
        {"WirelessMode", {{"wireless_mode", "6"}, {"join_status", "1024"}}, "Idle"},
        {"WirelessMode", {{"wireless_mode", "0"}, {"join_status", "8"}}, "Idle"},
        {"loop_turn_on_time", {{"loop_turn_on_time", "64000"}}, "2"},
        {"loop_turn_on_time", {{"loop_turn_on_time", "31999"}}, "0"},
        {"loop_idle_time", {{"loop_idle_time_setting", "320000"}}, "10"},
        {"country_code", {{"country_code", "17747"}}, "Spain"},
        {"country_code", {{"country_code", "0"}}, "America"},
        {"join_mode", {{"join_mode", "2"}}, "Attempt to join immediately on powerup or reset"},
        {"join_mode", {{"join_mode", "3"}}, "3"},
        {"auto_burst_mode", {{"auto_burst_mode", "12"}}, "60 Minutes"},
        {"dust_otap_setting", {{"dust_otap_setting", "0"}}, "Enabled"},
        {"radio_power_output1", {{"radio_power_output1", "10"}}, "+10 dBm"},
        {"radio_power_output1", {{"radio_power_output1", "9"}}, "0 dBm"},
        {"master_mode", {{"master_mode", "0"}}, "Secondary"},
        {"linearization_mode", {{"Transfer Function", "1"}}, "Special Curve"},
        {"pv_URV", {{"pv_URV", "12.345"}}, "12.35"},
        {"pv_lookup_eng_value32", {{"pv_lookup_eng_value32", "-1.5"}}, "-1.50"},
        {"pv_lookup_index1", {{"pv_lookup_index1", "7"}}, "7"},
        {"LoopCurrentUnit", {{"pv_Units", "6"}}, "psi"},
        {"LoopCurrentUnit", {{"pv_Units", "253"}}, "Spcl"},
        {"LoopCurrentUnit", {{"pv_Units", "254"}}, "254"},
        {"tag", {{"Tag", "PV-101"}}, "?????"},
        {"pv_lookup_index33", {}, "?????"},
        {"pv_lookup_index0", {}, "?????"},
        {"pv_lookup_index01", {}, "?????"},
        {"", {}, "?????"},
    };
    // Values stay set from one row to the next, so a row has to set whatever its keyword depends
    // on.
    for (const KeywordCase& c : cases) {
        // Rows for the same keyword are told apart by their last value.
        SCOPED_TRACE(std::string(c.keyword) + " " +
                     (c.values.empty() ? "" : std::string(c.values.back().second)));
        for (const auto& [name, text] : c.values) {
            Set(name, text);
        }
        EXPECT_EQ(PallasKeywordText(c.keyword, kv::appkit::kNoKeywordIndex), c.want);
    }
    EXPECT_TRUE(m_notifier.Boxes().empty());
}

// The template the program ships names only keywords the program knows: filled from the adapter's
// variables it has no unknown text, and its text fields come without their padding.
TEST_F(PallasKeywordTest, TheShippedTemplateFillsEveryKeyword) {
    const std::string path =
        kv::appkit::ShippedReportTemplate(kv::platform::ProgramFolder() / "orlent-pallas");
    ASSERT_FALSE(path.empty());
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The trailing blank stands for the padding that must be gone in the report.
    Set("Tag", "PALLAS1 ");
    // Day, month and years since 1900: 13 December 2026.
    const std::uint8_t date[3] = {13, 12, 126};
    Var("Date").SetValue(date, 3);
    // Both options objects are temporaries, which live until the whole call has returned.
    const std::string report = kv::appkit::ExpandTemplate(
        text, PallasReportOptions(nullptr).grammar, PallasReportOptions(nullptr).keywords);
    // Two different failures: a keyword the program does not know leaves the question marks, one
    // the expansion passed over leaves its dollar signs.
    EXPECT_EQ(report.find("?????"), std::string::npos) << report;
    EXPECT_EQ(report.find("$$"), std::string::npos);
    // With the blank kept, the text would read "PALLAS1 " before the paragraph mark and not be
    // found.
    EXPECT_NE(report.find("Tag:\\tab PALLAS1\\par"), std::string::npos) << report;
    EXPECT_NE(report.find("Device:\\tab Pallas\\par"), std::string::npos);
    EXPECT_TRUE(m_notifier.Boxes().empty());
}

TEST_F(PallasKeywordTest, AShortDateOrAMissingVariableGivesTheUnknownText) {
    const std::uint8_t date[3] = {5, 3, 124};
    Var("Date").SetValue(date, 3);
    // The index given here does not cut the date down to one part: 5, 3 and 124 give the whole
    // date.
    EXPECT_EQ(PallasKeywordText("Date", 3), "05 MAR 2024");
    // The bytes are still there, but only two count as present, which is too few for a date.
    Var("Date").SetActualCount(2);
    EXPECT_EQ(PallasKeywordText("Date", kv::appkit::kNoKeywordIndex), "?????");

    // The test device's map has none of the adapter's wireless variables.
    ASSERT_EQ(CHartDevice::GetInstance(false)->LoadCmdMapFor(0x60, 0x11, 0, true), 0);
    EXPECT_EQ(PallasKeywordText("WirelessMode", kv::appkit::kNoKeywordIndex), "?????");
    EXPECT_EQ(PallasKeywordText("network_id", kv::appkit::kNoKeywordIndex), "?????");
    EXPECT_TRUE(m_notifier.Boxes().empty());
}

TEST(PallasUnitCodeTableTest, EveryRowIsFoundByItsCode) {
    for (std::size_t i = 0; i < UnitCodeTable.size(); ++i) {
        SCOPED_TRACE(i);
        // Has to stop the test, since building a string from a null pointer is undefined.
        ASSERT_NE(UnitCodeTable[i].name, nullptr);
        EXPECT_NE(std::string(UnitCodeTable[i].name), "");
        // Compares pointers, not text: the lookup has to return this very row's name, so a code
        // used earlier for another name is caught.
        EXPECT_EQ(UnitNameOf(UnitCodeTable[i].code), UnitCodeTable[i].name)
            << "an earlier row has the same code";
    }
    EXPECT_STREQ(UnitNameOf(32), "degC");
    EXPECT_STREQ(UnitNameOf(250), "Not used");
    // Codes without a row give null, which callers have to check before using the name.
    EXPECT_EQ(UnitNameOf(0), nullptr);
    EXPECT_EQ(UnitNameOf(255), nullptr);
}

}  // namespace pallasreporttest
}  // namespace kv::pallas
