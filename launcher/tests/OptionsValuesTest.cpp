/*
 * Checks the launcher's options from typed text to their effect: validation, loading from the
 * settings and the settings file, applying to a server, and the helpers for address lists,
 * multiplexer names and serial ports. The load tests set up a LauncherSettings and a scratch file
 * and compare the OptionsValues that LoadOptions builds from them. The apply tests go the other
 * way: ApplyOptions gets an OptionsValues, and the test looks at the ordered calls kept by the
 * recording server, the fields of LauncherSettings and the keys in the file. ApplyFixture gives
 * every apply test its own folder, settings and server.
 */
#include "core/OptionsValues.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "RecordingHartServer.h"
#include "ScratchFolders.h"
#include "core/LauncherSettings.h"
#include "core/MuxTypeNames.h"
#include "core/SerialPortList.h"
#include "core/SettingsFile.h"
#include "kv/platform/ProfileFile.h"

namespace kv::launcher {
namespace {

using test::RecordingHartServer;
using test::ScratchFolders;
using Texts = std::vector<std::string>;

using test::Key;

// An entry is a number from 0 to 63 with nothing around it. A leading zero passes ("05", "00"),
// but a blank, a sign, a letter or an empty place before, between or after the commas makes the
// whole list invalid.
TEST(OptionsValuesTest, SpecificAddressLists) {
    struct Case {
        const char* text;
        bool valid;
    };
    const Case cases[] = {
        {"0,1,15", true}, {"05", true},    {"63", true},    {"0", true},     {"7,63,00", true},
        {"", false},      {"0, 1", false}, {"64", false},   {"1,,2", false}, {",1", false},
        {"1,", false},    {"100", false},  {"6a", false},   {"070", false},  {"-1", false},
        {" 1", false},    {"70", false},   {"59,60", true},
    };
    for (const Case& c : cases) {
        // The quotes keep the empty text and the one with a leading blank visible in a failure
        // message.
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        EXPECT_EQ(SpecificAddressesValid(c.text), c.valid);
    }
}

TEST(OptionsValuesTest, CheckRefusals) {
    // Each change starts from a default OptionsValues, so the defaults themselves must be
    // acceptable; the "good" case proves that. An empty text means that no refusal is expected.
    struct Case {
        const char* name;
        std::function<void(OptionsValues&)> change;
        std::optional<std::string> text;
    };
    const Case cases[] = {
        {"good", [](OptionsValues&) {}, std::nullopt},
        {"empty_specific_with_range_option",
         [](OptionsValues& v) {
             // The specific list is checked even while Range is the chosen option, so an empty
             // list refuses the whole set of values.
             v.pollingOption = PollingOption::Range;
             v.specific = "";
         },
         "invalid specific polling addresses"},
        {"blank_in_list", [](OptionsValues& v) { v.specific = "0, 1"; },
         "invalid specific polling addresses"},
        {"from_above_to",
         [](OptionsValues& v) {
             // Both numbers lie within 0 to 63, so what is refused here is purely their order.
             v.from = 10;
             v.to = 5;
         },
         "From must not be greater than To."},
        {"to_above_63", [](OptionsValues& v) { v.to = 64; },
         "Please enter an integer between 0 and 63."},
        {"other_port_0",
         [](OptionsValues& v) {
             // The three "other port" cases mark the edges of the range: 0 and 100 are refused and
             // 99 is accepted.
             v.portChoice = PortChoice::Other;
             v.otherPort = 0;
         },
         "Invalid com port number"},
        {"other_port_100",
         [](OptionsValues& v) {
             v.portChoice = PortChoice::Other;
             v.otherPort = 100;
         },
         "Invalid com port number"},
        {"other_port_99",
         [](OptionsValues& v) {
             v.portChoice = PortChoice::Other;
             v.otherPort = 99;
         },
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OptionsValues v;
        c.change(v);
        const auto refusal = CheckOptions(v);
        // Presence is asserted before the texts are compared, because an unexpected refusal would
        // otherwise dereference an empty c.text below.
        ASSERT_EQ(refusal.has_value(), c.text.has_value());
        if (refusal) {
            EXPECT_EQ(refusal->text, *c.text);
        }
    }
}

TEST(OptionsValuesTest, LoadedPortChoiceAndBaud) {
    struct Case {
        int comPort;
        PortChoice choice;
        int otherPort;
        std::int32_t baud;
        int baudIndex;
        int chosen;  // the port OK stores without a list entry
    };
    // Port 0 falls back to COM1, and 4 still has a choice of its own. 5 and 99 become Other with
    // the number kept, and 150 is limited to 99. Baud rates 9600, 19200 and 38400 give index 0, 1
    // and 2; the unlisted 4800 gives 0.
    const Case cases[] = {
        {0, PortChoice::Com1, 0, 9600, 0, 1},     {1, PortChoice::Com1, 0, 19200, 1, 1},
        {4, PortChoice::Com4, 0, 38400, 2, 4},    {5, PortChoice::Other, 5, 4800, 0, 5},
        {99, PortChoice::Other, 99, 9600, 0, 99}, {150, PortChoice::Other, 99, 9600, 0, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.comPort);
        ScratchFolders folders;
        LauncherSettings s;
        // The setting is a single byte, so 150 fits, but a case above 255 would wrap around in
        // this cast.
        s.comPort = static_cast<std::uint8_t>(c.comPort);
        s.muxBaud = c.baud;
        OptionsValues v = LoadOptions(s, folders.Settings());
        EXPECT_EQ(v.portChoice, c.choice);
        EXPECT_EQ(v.otherPort, c.otherPort);
        EXPECT_EQ(v.baudIndex, c.baudIndex);
        // With no list entry the port follows from the radio choice and the other-port number.
        // Once an entry is selected it wins, so "COM17" gives 17 whatever port the case loaded.
        v.selectedPortEntry.clear();
        EXPECT_EQ(ChosenPort(v), c.chosen);
        v.selectedPortEntry = "COM17";
        EXPECT_EQ(ChosenPort(v), 17);
    }
}

TEST(OptionsValuesTest, LoadedPollingAndNodes) {
    ScratchFolders folders;
    // 4294967295 has all 32 bits set, which is the stored form of "scan all nodes".
    ScratchFolders::Write(folders.Settings(),
                          "[HART]\nMultidropOption=0\nMultidropFrom=3\nMultidropTo=9\n"
                          "MultidropSpecific=1,2\n[Mux]\nNodes Selection=4294967295\n");
    LauncherSettings s;
    OptionsValues v = LoadOptions(s, folders.Settings());
    EXPECT_EQ(v.pollingOption, PollingOption::Range);
    EXPECT_EQ(v.from, 3);
    EXPECT_EQ(v.to, 9);
    EXPECT_EQ(v.specific, "1,2");
    EXPECT_TRUE(v.scanAllNodes);

    // The new text replaces the whole file, so the [HART] keys are gone and the polling values
    // fall back to the Specific option with "0,1,15".
    ScratchFolders::Write(folders.Settings(), "[Mux]\nNodes Selection=0\n");
    v = LoadOptions(s, folders.Settings());
    EXPECT_EQ(v.pollingOption, PollingOption::Specific);
    EXPECT_EQ(v.specific, "0,1,15");
    EXPECT_FALSE(v.scanAllNodes);
    EXPECT_EQ(v.selectedNodes, 1u);  // nothing selected shows node 0

    // Taken as an unsigned 32-bit number, -1 is 4294967295, so this spelling selects all nodes as
    // well.
    ScratchFolders::Write(folders.Settings(), "[Mux]\nNodes Selection=-1\n");
    EXPECT_TRUE(LoadOptions(s, folders.Settings()).scanAllNodes);
    // 2147483648 is 1u << 31, one more than the largest signed 32-bit value, so the text has to be
    // read as an unsigned number.
    ScratchFolders::Write(folders.Settings(), "[Mux]\nNodes Selection=2147483648\n");
    v = LoadOptions(s, folders.Settings());
    EXPECT_FALSE(v.scanAllNodes);
    EXPECT_EQ(v.selectedNodes, 1u << 31);  // node 31 survives the round trip
}

struct ApplyFixture {
    ScratchFolders folders;
    KvComPtr<RecordingHartServer> server =
        KvComPtr<RecordingHartServer>::Adopt(new RecordingHartServer);
    LauncherSettings settings;
    // Pointing settingsPath into the scratch folder sends the keys that ApplyOptions writes to a
    // file that Get can read back.
    ApplyFixture() { settings.settingsPath = folders.Settings(); }
    std::string Get(const char* section, const char* key) const {
        return Key(section, key, settings.settingsPath);
    }
};

TEST(OptionsValuesTest, OkWithTheModemWritesEveryKey) {
    ApplyFixture f;
    OptionsValues v;
    v.selectedPortEntry = "COM3";
    v.primaryMaster = true;
    v.pollingOption = PollingOption::Range;
    v.from = 2;
    v.to = 12;
    v.specific = "0,5";
    v.useFile = true;
    v.filePath = "/data/list.dev";
    v.baudIndex = 2;
    // 0 means the settings were saved; a failure to save comes back as an errno value, as the
    // EISDIR test shows.
    EXPECT_EQ(ApplyOptions(v, f.settings, *f.server), 0);
    // The comparison covers the order as well as the arguments: the IP connection is closed and
    // the multiplexer switched off before the master is set.
    EXPECT_EQ(f.server->CallTexts(), (Texts{"CloseIPConnection()", "Mux(0)", "SetMaster(1)"}));
    EXPECT_EQ(f.settings.comPort, 3);
    EXPECT_EQ(f.settings.modemBaud, 1200);  // the radios count only with a multiplexer
    // Index 2 is 38400. The choice is kept in muxBaud even though the modem is in use and runs at
    // 1200.
    EXPECT_EQ(f.settings.muxBaud, 38400);
    EXPECT_FALSE(f.settings.muxOn);
    // "<missing>" stands for a key that is not in the file. The last rows thus show that no node
    // selection, multiplexer type or UDP address is written while the multiplexer is off.
    // MultidropOption "0" is the Range option, matching what the load test reads.
    const std::pair<std::pair<const char*, const char*>, const char*> keys[] = {
        {{"JVP", "Port"}, "COM3"},
        {{"JVP", "File"}, "/data/list.dev"},
        {{"JVP", "FileUsed"}, "TRUE"},
        {{"HART", "Multidrop"}, "ON"},
        {{"HART", "Master"}, "Primary"},
        {{"HART", "HartSvr"}, "OFF"},
        {{"HART", "MultidropOption"}, "0"},
        {{"HART", "MultidropFrom"}, "2"},
        {{"HART", "MultidropTo"}, "12"},
        {{"HART", "MultidropSpecific"}, "0,5"},
        {{"MTL", "Mux"}, "OFF"},
        {{"MTL", "Baud"}, "38400"},
        {{"Mux", "Nodes Selection"}, "<missing>"},
        {{"Mux", "MuxType"}, "<missing>"},
        {{"UDP", "IP"}, "<missing>"},
    };
    for (const auto& [where, want] : keys) {
        SCOPED_TRACE(std::string(where.first) + "/" + where.second);
        EXPECT_EQ(f.Get(where.first, where.second), want);
    }
}

TEST(OptionsValuesTest, OkWithAMultiplexer) {
    ApplyFixture f;
    OptionsValues v;
    v.mux = true;
    v.muxTypeName = "PF-2700G";
    v.baudIndex = 1;
    v.scanAllNodes = true;
    EXPECT_EQ(ApplyOptions(v, f.settings, *f.server), 0);
    // With a multiplexer the device type goes out first, then the mode, then the type number that
    // belongs to the chosen name: "PF-2700G" gives 2.
    EXPECT_EQ(f.server->CallTexts(),
              (Texts{"SetDeviceType(93, 0, 0, 0)", "Mux(1)", "SetMuxType(2)", "SetMaster(0)"}));
    EXPECT_EQ(f.settings.muxType, 2);
    EXPECT_EQ(f.settings.modemBaud, 19200);
    EXPECT_EQ(f.Get("Mux", "Nodes Selection"), "4294967295");
    EXPECT_EQ(f.Get("Mux", "MuxType"), "PF-2700G");
    EXPECT_EQ(f.Get("MTL", "Mux"), "ON");

    // The second apply reuses the fixture, so it must overwrite the 4294967295 stored by the
    // first.
    v.scanAllNodes = false;
    // Bits 3 and 31 make 8 + 2147483648 = 2147483656, a value that has to be written as an
    // unsigned decimal.
    v.selectedNodes = (1u << 3) | (1u << 31);
    EXPECT_EQ(ApplyOptions(v, f.settings, *f.server), 0);
    EXPECT_EQ(f.Get("Mux", "Nodes Selection"), std::to_string((1u << 3) | (1u << 31)));
}

TEST(OptionsValuesTest, OkWithTheGateway) {
    ApplyFixture f;
    OptionsValues v;
    v.mux = true;
    v.muxTypeName = "PF-WHA-GW";
    v.ipAddress = "127.0.0.1";
    v.udpPort = 20004;
    v.scanAllNodes = true;
    EXPECT_EQ(ApplyOptions(v, f.settings, *f.server), 0);
    // The device type, Mux(1) and SetMuxType(6) are sent twice, and the second round also takes
    // the server out of offline mode. The whole sequence is pinned, so dropping a repeated call
    // fails this test.
    EXPECT_EQ(f.server->CallTexts(), (Texts{"SetDeviceType(0, 0, 0, 0)", "Mux(1)", "SetMuxType(6)",
                                            "SetDeviceType(0, 0, 0, 0)", "SetOfflineMode(0)",
                                            "Mux(1)", "SetMuxType(6)", "SetMaster(0)"}));
    EXPECT_EQ(f.settings.lineMode, LineMode::Multiplexer);
    EXPECT_EQ(f.Get("UDP", "IP"), "127.0.0.1");
    EXPECT_EQ(f.Get("UDP", "UdpPort"), "20004");
    // scanAllNodes is true, yet the file gets 2, which is bit 1 alone: for the gateway the user's
    // node choice is not what is stored.
    EXPECT_EQ(f.Get("Mux", "Nodes Selection"), "2");
}

TEST(OptionsValuesTest, OkTellsWhenTheSettingsCannotBeSaved) {
    ApplyFixture f;
    // A folder where the file should be: nothing can be written there, not even by root.
    std::filesystem::create_directories(f.settings.settingsPath);
    OptionsValues v;
    v.selectedPortEntry = "COM5";
    EXPECT_EQ(ApplyOptions(v, f.settings, *f.server), EISDIR);
    EXPECT_EQ(f.settings.comPort, 5) << "the values are in force all the same";
    // The message takes its reason from the error number, so the expected words are the system's
    // English text for EISDIR.
    EXPECT_EQ(SettingsNotSavedText(f.settings.settingsPath, EISDIR),
              "The options could not be saved to " + f.settings.settingsPath.string() +
                  ": Is a directory.\nThey are in force until Orlent ends.");
}

// Both modes are requested and the HART server wins: the multiplexer is off in the settings, in
// the file and in the Mux(0) call. The device type is still sent first.
TEST(OptionsValuesTest, HartServerClearsTheMultiplexer) {
    ApplyFixture f;
    OptionsValues v;
    v.mux = true;
    v.hartServer = true;
    v.muxTypeName = "MTL-AMS";
    EXPECT_EQ(ApplyOptions(v, f.settings, *f.server), 0);
    EXPECT_FALSE(f.settings.muxOn);
    EXPECT_TRUE(f.settings.hartServerMode);
    EXPECT_EQ(f.Get("HART", "HartSvr"), "ON");
    EXPECT_EQ(f.Get("MTL", "Mux"), "OFF");
    EXPECT_EQ(f.server->CallTexts(),
              (Texts{"SetDeviceType(93, 0, 0, 0)", "Mux(0)", "SetMaster(0)"}));
}

TEST(OptionsValuesTest, SplitAddressList) {
    int count = 0;
    EXPECT_EQ(SplitAddressList("10.1.2.3", '.', count), (Texts{"10", "1", "2", "3"}));
    EXPECT_EQ(count, 4);
    // Every separator ends a part, so "1.." yields "1" and two empty parts, and empty parts are
    // counted.
    EXPECT_EQ(SplitAddressList("1..", '.', count), (Texts{"1", "", ""}));
    EXPECT_EQ(count, 3);
    // Without any separator the list comes back empty while the count is 1, so the count must not
    // be taken as the size of the list.
    EXPECT_TRUE(SplitAddressList("localhost", '.', count).empty());
    EXPECT_EQ(count, 1);
}

// Names must match exactly, including case. "MTL", "pf-2700g" and the empty text all give 0, the
// same number as "MTL-Cornerstone", so the result cannot tell an unknown name from that type.
TEST(OptionsValuesTest, MuxTypeNames) {
    struct Case {
        const char* name;
        int number;
    };
    const Case cases[] = {
        {"MTL-Cornerstone", 0}, {"MTL-AMS", 1}, {"PF-2700G", 2}, {"PF-2700F", 3}, {"SoftMux", 5},
        {"PF-WHA-GW", 6},       {"MTL", 0},     {"pf-2700g", 0}, {"", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MuxTypeFromName(c.name), c.number);
    }
    // Numbers without a name, such as 4 and 7, are shown with the name of type 0.
    EXPECT_STREQ(MuxTypeName(4), "MTL-Cornerstone");
    EXPECT_STREQ(MuxTypeName(7), "MTL-Cornerstone");
    EXPECT_STREQ(MuxTypeName(6), "PF-WHA-GW");
}

TEST(OptionsValuesTest, SerialPortsThroughThePortMap) {
    ScratchFolders folders;
    ASSERT_TRUE(folders.MapPort(12, "/dev/pts/test-twelve"));
    // A mapped port uses its mapped path. An unmapped port n falls back to /dev/ttyS(n-1), so COM1
    // is ttyS0 and COM10 is ttyS9.
    EXPECT_EQ(SerialPortPath(12), "/dev/pts/test-twelve");
    EXPECT_EQ(SerialPortPath(1), "/dev/ttyS0");
    // The function passed in decides which paths exist, so the result does not depend on the
    // serial ports of the machine that runs the test.
    const auto ports = ListSerialPorts([](const std::string& path) {
        return path == "/dev/pts/test-twelve" || path == "/dev/ttyS0" || path == "/dev/ttyS9";
    });
    EXPECT_EQ(ports, (Texts{"COM1", "COM10", "COM12"}));
    EXPECT_EQ(FindPortEntry(ports, "COM1"), 0);
    EXPECT_EQ(FindPortEntry(ports, "COM10"), 1);
    // The whole entry has to match: "COM1" is not found in a list that holds just "COM10",
    // although it is a prefix of it.
    EXPECT_EQ(FindPortEntry({"COM10"}, "COM1"), -1);
    EXPECT_FALSE(SerialDeviceOpens("/nonexistent/port"));
}

}  // namespace
}  // namespace kv::launcher
