/*
 * Feeds whole command lines to ParseDeviceCommandLine and checks the launch parameters, the texts
 * and the message boxes that result. Rows of a table describe only the differences from
 * default-constructed objects, and a parameterised test turns each row into a test of its own.
 * That test splits the text with CommandLineToArgv, parses into objects that hold leftovers on
 * purpose, and compares them whole. Two dialects are covered, the dash switches and the slash
 * flags, together with the rule for which of them wins. A separate test at the end looks at
 * CAppCommandLineInfo alone.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cmdline/CAppCommandLineInfo.h"
#include "cmdline/CPrmCommandLineInfo.h"
#include "cmdline/DeviceCommandLine.h"
#include "cmdline/LaunchParameters.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/Process.h"

namespace kv::devframework {
namespace {

// One command line and what must come of it. The name becomes part of the test name, so it must be
// unique in the table and hold only letters, digits and underscores, as GoogleTest requires.
struct Case {
    const char* name;
    const char* commandLine;  // as the run time receives it, program name first
    // Changes from the untouched parameters and texts that the line must make.
    std::function<void(LaunchParameters&, PrmTexts&)> want;
    // Box texts in the order in which they must appear. A row that leaves the list out still
    // checks something: that no box is shown.
    std::vector<std::string> boxes = {};
};

// Takes plain ints so that rows can use bare literals, and narrows them here to the field types. A
// value outside a field's range would be changed silently by the casts.
void SetPolling(LaunchParameters& p, int polling, int port, int baud, int primary) {
    p.pollingAddress = static_cast<std::uint8_t>(polling);
    p.comPort = static_cast<std::int16_t>(port);
    p.baudRate = static_cast<std::uint32_t>(baud);
    p.primaryMaster = primary;
}

void SetMux(LaunchParameters& p, int node, int subNode, int loop, int type) {
    p.muxNode = static_cast<std::uint8_t>(node);
    p.muxSubNode = static_cast<std::uint8_t>(subNode);
    p.muxLoop = static_cast<std::uint8_t>(loop);
    p.muxType = static_cast<std::uint8_t>(type);
}

// The table is a local static, so it is built on the first call. That call comes from the suite
// instantiation during static initialisation, where a global table in another file might not exist
// yet.
const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        {"ModemPrimary", "app -p000201200P",
         [](LaunchParameters& p, PrmTexts&) {
             // The token reads as 00 for the polling address, 02 for the port, 01200 for the baud
             // rate and P for primary master. A port other than 0 makes the connection a modem.
             SetPolling(p, 0, 2, 1200, 1);
             p.connectionState = ConnModem;
         }},
        {"NoPortIsOfflineSecondary", "app -p000001200S",
         [](LaunchParameters& p, PrmTexts&) {
             SetPolling(p, 0, 0, 1200, 0);
             // Port 00 means no port, so the state is offline although the rest of the token is
             // still taken over.
             p.connectionState = ConnOffline;
         }},
        {"ShortPollingTokenKeepsUnreachedFields", "app -p0503",
         [](LaunchParameters& p, PrmTexts&) {
             // The token ends after the port: 05 is the address and 03 the port. Baud rate and
             // master flag are never reached and are expected as 0, yet the port alone is enough
             // for the modem state.
             SetPolling(p, 5, 3, 0, 0);
             p.connectionState = ConnModem;
         }},
        {"MuxAfterPort", "app -p000201200P -m01020300",
         [](LaunchParameters& p, PrmTexts&) {
             SetPolling(p, 0, 2, 1200, 1);
             // Two hex digits each: node 01, sub-node 02, loop 03, type 00. The multiplexer state
             // then replaces the modem state that the port had set.
             SetMux(p, 1, 2, 3, 0);
             p.connectionState = ConnMux;
         }},
        {"MuxWithoutPortStaysOffline", "app -p000001200P -m01020300",
         [](LaunchParameters& p, PrmTexts&) {
             SetPolling(p, 0, 0, 1200, 1);
             // The multiplexer fields are filled even here, but a preceding port 0 keeps the state
             // offline. Compare the row with -m alone, which does reach ConnMux.
             SetMux(p, 1, 2, 3, 0);
             p.connectionState = ConnOffline;
         }},
        {"GatewayAlone", "app -m01020306",
         [](LaunchParameters& p, PrmTexts&) {
             SetMux(p, 1, 2, 3, 6);
             // Type 06 selects the wireless gateway state instead of ConnMux.
             p.connectionState = ConnWirelessGateway;
         }},
        {"GatewayAfterOfflinePort", "app -p000001200P -m01020306",
         [](LaunchParameters& p, PrmTexts&) {
             SetPolling(p, 0, 0, 1200, 1);
             SetMux(p, 1, 2, 3, 6);
             // Unlike type 0, type 6 overrides the offline state left by port 0.
             p.connectionState = ConnWirelessGateway;
         }},
        {"MuxAlone", "app -m01020300",
         [](LaunchParameters& p, PrmTexts&) {
             SetMux(p, 1, 2, 3, 0);
             p.connectionState = ConnMux;
         }},
        {"MuxNonHexCountsCharacterCode", "app -m0G000000",
         [](LaunchParameters& p, PrmTexts&) {
             // A character that is no hex digit counts with its character code: 0G gives 0 * 16 +
             // 71, which is the code of G. The token is not rejected.
             SetMux(p, 'G', 0, 0, 0);
             p.connectionState = ConnMux;
         }},
        {"MuxTooShortIsIgnored", "app -m010203", [](LaunchParameters&, PrmTexts&) {}},
        {"SnapOn", "app -dA/B",
         [](LaunchParameters& p, PrmTexts&) {
             // The -d switch appends the fixed tail to the given path and also raises the user
             // level to 9.
             p.devicePath = "A/B/Param/HART_Frame";
             p.userLevel = 9;
             p.connectionState = ConnAmsSnapOn;
         }},
        {"SnapOnThenLowerLevel", "app -dA/B -l2",
         [](LaunchParameters& p, PrmTexts&) {
             p.devicePath = "A/B/Param/HART_Frame";
             // Switches act in the order they stand, so the -l2 after -d replaces the level 9 that
             // -d has just set.
             p.userLevel = 2;
             p.connectionState = ConnAmsSnapOn;
         }},
        {"OfflineRequestWithoutFile", "app -o",
         [](LaunchParameters& p, PrmTexts&) { p.offlineFileRequested = 1; }},
        {"OfflineRequestWithFile", "app -o/data/valve.dp2",
         [](LaunchParameters& p, PrmTexts&) {
             p.offlineFileRequested = 1;
             p.offlineFileName = "/data/valve.dp2";
         }},
        {"QuotedPortArrivesWithoutQuotes", "app -u\"5094\"",
         [](LaunchParameters& p, PrmTexts&) { p.hartIpPort = 5094; }},
        {"PlainPort", "app -u5094", [](LaunchParameters& p, PrmTexts&) { p.hartIpPort = 5094; }},
        {"LevelNotANumber", "app -lx", [](LaunchParameters& p, PrmTexts&) { p.userLevel = 0; }},
        {"LevelLeadingDigits", "app -l7z", [](LaunchParameters& p, PrmTexts&) { p.userLevel = 7; }},
        {"HartServerPathWithBlanks", "app -h\"Plant A/Tank 4\"",
         [](LaunchParameters& p, PrmTexts&) {
             // The quotes keep the blanks within one argument and are gone when the parser sees
             // it. Here the path stays as given, without the tail that -d adds.
             p.devicePath = "Plant A/Tank 4";
             p.connectionState = ConnHartServer;
         }},
        {"AddressesAndTexts", "app -a65cd123456 -g0102030405 -sKv.Opc.1 -w10.0.0.7",
         [](LaunchParameters& p, PrmTexts&) {
             // Ten hex digits in either case give five bytes. The row below with eight digits
             // shows that a shorter address is dropped as a whole, not filled in part.
             p.deviceAddress = {0x65, 0xCD, 0x12, 0x34, 0x56};
             p.gatewayAddress = {1, 2, 3, 4, 5};
             p.opcServerName = "Kv.Opc.1";
             p.hartIpAddress = "10.0.0.7";
         }},
        {"AddressTooShortIsIgnored", "app -a65CD1234", [](LaunchParameters&, PrmTexts&) {}},
        {"UnknownSwitchAndPlainTokenChangeNothing", "app -x12 value",
         [](LaunchParameters&, PrmTexts&) {}},
        {"PrmUserNameJoined", "app /UI shift operator",
         [](LaunchParameters&, PrmTexts& t) { t.user = "shift operator"; }},
        {"PrmHostSplitIsReported", "app /SV a b",
         [](LaunchParameters&, PrmTexts& t) { t.hostName = "a b"; },
         {"The HOST name is not passed correctly."}},
        {"PrmPathAndTagSplitAreReported", "app /Dp x y /DT t u",
         [](LaunchParameters&, PrmTexts& t) {
             // Flag names match without regard to case, as /Dp fills the device path. Pieces that
             // arrive as separate arguments are joined with one blank, and each such text is
             // reported by its own box.
             t.devicePath = "x y";
             t.deviceTag = "t u";
         },
         {"The device path is not passed correctly.", "The device tag is not passed correctly."}},
        {"PrmDeviceId", "app /DI 65CD123456",
         [](LaunchParameters& p, PrmTexts& t) {
             t.deviceId = "65CD123456";
             // The identifier is kept as text and also decoded into the address: 65 is 101 and CD
             // is 205. With fewer than ten digits, as in the next row, only the text is set.
             p.deviceAddress = {101, 205, 0x12, 0x34, 0x56};
         }},
        {"PrmDeviceIdTooShortLeavesAddress", "app /DI 65CD12",
         [](LaunchParameters&, PrmTexts& t) { t.deviceId = "65CD12"; }},
        {"PrmTdPiecesCounterRestartsAtFlag", "app /TD \"1,2 3\" /TD 4",
         [](LaunchParameters&, PrmTexts& t) { t.td = {"4", "2", "3", ""}; }},
        {"PrmTdPiecesAfterFourthDropped", "app /TD a,b c\td e",
         [](LaunchParameters&, PrmTexts& t) { t.td = {"a", "b", "c", "d"}; }},
        {"PrmReplacedTexts", "app /MN m1 m2 /AD a /CT c /PP p /DC d /XX ignored",
         [](LaunchParameters&, PrmTexts& t) {
             // Here the second piece replaces the first, whereas the pieces of the user name,
             // host, path and tag are joined. The unknown flag /XX swallows its value without
             // effect.
             t.mn = "m2";
             t.ad = "a";
             t.ct = "c";
             t.pp = "p";
             t.dc = "d";
         }},
        {"PrmIncompleteFallsBackToSwitches", "app /CT x /SV h /DI 65CD000001",
         [](LaunchParameters& p, PrmTexts& t) {
             t.ct = "x";
             t.hostName = "h";
             t.deviceId = "65CD000001";
             // Without /DP the set of slash flags is incomplete, so the state does not become
             // ConnPrmPlugIn. The values already read stay in place all the same.
             p.deviceAddress = {101, 205, 0, 0, 1};
         }},
        {"PrmCompleteIgnoresSwitches", "app /CT x /SV h /DI 65CD000001 /DP d -l2 -p000201200P",
         [](LaunchParameters& p, PrmTexts& t) {
             t.ct = "x";
             t.hostName = "h";
             t.deviceId = "65CD000001";
             t.devicePath = "d";
             p.deviceAddress = {101, 205, 0, 0, 1};
             // With /CT, /SV, /DI and /DP all present, the plug-in state is set and the dash
             // switches have no effect: user level, port and baud rate are expected at their
             // defaults.
             p.connectionState = ConnPrmPlugIn;
         }},
    };
    return cases;
}

class CommandLineParsersTest : public ::testing::TestWithParam<Case> {};

TEST_P(CommandLineParsersTest, FillsLaunchParameters) {
    const Case& c = GetParam();
    SCOPED_TRACE(c.commandLine);
    // Must exist before the parse, because the boxes compared at the end are read from it.
    kv::platform::ScriptedNotifier notifier;
    LaunchParameters want;
    PrmTexts wantTexts;
    // The row edits fresh objects, so every field it does not mention is compared with its default
    // value.
    c.want(want, wantTexts);

    LaunchParameters got;
    got.userLevel = 1;  // the parse starts from reset parameters, whatever was there before
    PrmTexts gotTexts;
    // A leftover text, for the same reason as the level above: rows that expect no user name fail
    // if the parser does not clear the texts first.
    gotTexts.user = "stale";
    const std::vector<std::string> args = kv::platform::CommandLineToArgv(c.commandLine);
    ParseDeviceCommandLine(args, got, gotTexts);

    EXPECT_EQ(got, want);
    EXPECT_EQ(gotTexts, wantTexts);
    std::vector<std::string> boxes;
    for (const auto& box : notifier.Boxes()) {
        boxes.push_back(box.text);
    }
    EXPECT_EQ(boxes, c.boxes);
}

// The generator puts the row's name into the test name in place of a running index, so a failing
// row can be picked with a test filter.
INSTANTIATE_TEST_SUITE_P(Dialects, CommandLineParsersTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

TEST(CAppCommandLineInfoTest, ConstructionSetsOfflineAndHexToIntStopsAtTheEnd) {
    LaunchParameters p;
    CAppCommandLineInfo info(p);
    // The constructor alone writes this state into the parameters it was given; nothing has been
    // parsed yet.
    EXPECT_EQ(p.connectionState, ConnOffline);
    // The second argument counts bytes, not digits: 1 reads two digits, 2 reads four. Three digits
    // for two bytes give no value instead of a partial one.
    EXPECT_EQ(CAppCommandLineInfo::HexToInt("fF", 1), 0xFFu);
    EXPECT_EQ(CAppCommandLineInfo::HexToInt("0102", 2), 0x0102u);
    EXPECT_FALSE(CAppCommandLineInfo::HexToInt("010", 2).has_value());
}

}  // namespace
}  // namespace kv::devframework
