/*
 * Exercises the connect to a polling address, the read of an identity reply and the filling of the
 * identity texts without a device. A scripted server takes the device's place: a test sets its
 * answers and failure point, hands it to the function under test, then compares the result, the
 * recorded calls or the filled fields. Two kinds of trouble are kept apart: a device that does not
 * answer gives false, while a failed server call throws KvComError.
 */
#include "positioner/PositionerMonitorLink.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "StubHartIO.h"
#include "helpers/HartDate.h"
#include "kv/platform/KvComError.h"
#include "server/BoundParameterStore.h"

namespace kv::appkit {
namespace {

// A server that answers the connect with `connectError` and hands out `replyBytes` one GetChar
// at a time; `failAt` makes that call (0 the connect) fail.
class ConnectServer final : public kv::devframework::test::StubHartIO {
public:
    HRESULT SetPollingAddress(int polling) override {
        // Recorded before the failure is decided, so a call that fails still appears in the list.
        calls.push_back("SetPollingAddress " + std::to_string(polling));
        return failAt == "SetPollingAddress" ? E_FAIL : S_OK;
    }
    HRESULT Connect(std::int16_t* error, std::int16_t* status) override {
        calls.push_back("Connect");
        *error = connectError;
        *status = 0;
        return failAt == "Connect" ? E_FAIL : S_OK;
    }
    HRESULT GetChar(std::uint8_t* value) override {
        // An empty queue fails just as a failing call does, so a test makes a short reply by
        // queuing too few bytes.
        if (replyBytes.empty() || failAt == "GetChar") {
            return E_FAIL;
        }
        *value = replyBytes.front();
        replyBytes.pop_front();
        return S_OK;
    }
    HRESULT GetInt3(std::int32_t* value) override {
        *value = deviceId;
        return failAt == "GetInt3" ? E_FAIL : S_OK;
    }

    std::vector<std::string> calls;
    std::int16_t connectError = 0;
    std::deque<std::uint8_t> replyBytes;
    std::int32_t deviceId = 0;
    // Compared with the method's name; left empty, it makes no call fail.
    std::string failAt;
};

TEST(PositionerMonitorLinkTest, TheConnectGoesToTheAddressAndReportsADeviceThatDidNotAnswer) {
    ConnectServer server;
    EXPECT_TRUE(ConnectAtAddress(server, 5));
    EXPECT_EQ(server.calls, (std::vector<std::string>{"SetPollingAddress 5", "Connect"}));

    ConnectServer silent;
    // Connect itself still returns S_OK here; only the error value it hands back is nonzero, so
    // the outcome is false and not an exception.
    silent.connectError = 1;
    EXPECT_FALSE(ConnectAtAddress(silent, 3));
}

TEST(PositionerMonitorLinkTest, AFailedServerCallIsThrownNotTakenForAnAnswer) {
    for (const char* failing : {"SetPollingAddress", "Connect"}) {
        SCOPED_TRACE(failing);
        ConnectServer server;
        server.failAt = failing;
        EXPECT_THROW((void)ConnectAtAddress(server, 1), KvComError);
    }
}

TEST(PositionerMonitorLinkTest, TheIdentityReplyFillsItsFieldsInReplyOrder) {
    ConnectServer server;
    // The nine values all differ, so two fields filled in the wrong order would show.
    server.replyBytes = {0xFE, 101, 202, 5, 7, 2, 3, 1, 0x40};
    server.deviceId = 0x123456;
    std::map<std::string, std::uint8_t> fields;
    // The lookup creates a map entry for each name asked for, so a missing, extra or misspelt name
    // fails the comparison too.
    const std::uint32_t id =
        ReadIdentityReply(server, [&fields](const char* name) { return &fields[name]; });
    EXPECT_EQ(id, 0x123456U);
    const std::map<std::string, std::uint8_t> expected{
        {"Dummy", 0xFE}, {"MfgID", 101}, {"DeviceType", 202}, {"Preambles", 5}, {"CmdRev", 7},
        {"TXRev", 2},    {"SWRev", 3},   {"HWRev", 1},        {"Flags", 0x40}};
    EXPECT_EQ(fields, expected);
}

TEST(PositionerMonitorLinkTest, AShortIdentityReplyIsThrown) {
    ConnectServer server;
    // With three of the nine bytes queued, the fourth GetChar fails.
    server.replyBytes = {0xFE, 101, 202};
    std::uint8_t sink = 0;
    EXPECT_THROW((void)ReadIdentityReply(server, [&sink](const char*) { return &sink; }),
                 KvComError);
    ConnectServer noId;
    // All nine bytes are there, so the failure can only come from the device id read after them.
    noId.replyBytes = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    noId.failAt = "GetInt3";
    EXPECT_THROW((void)ReadIdentityReply(noId, [&sink](const char*) { return &sink; }), KvComError);
}

constexpr ParameterWidth kIdentityTable[] = {
    {"Tag", 9}, {"Descriptor", 17}, {"Message", 33}, {"AssyNumber", 4}};

TEST(PositionerMonitorLinkTest, TheIdentityTextsComeFromTheBoundParameters) {
    BoundParameterStore parameters(kIdentityTable);
    // The lengths count the closing zero: FV-101 is six characters and copies seven bytes.
    std::memcpy(parameters.Address("Tag"), "FV-101", 7);
    std::memcpy(parameters.Address("Descriptor"), "FEED VALVE", 11);
    std::memcpy(parameters.Address("Message"), "CHECKED", 8);
    const std::uint8_t date[3] = {17, 12, 126};
    MonitorIdentityTexts identity;
    // Set before the call, so that overwriting or clearing it would show.
    identity.assembly = "4711";
    ReadIdentityTexts(parameters, date, identity);
    EXPECT_EQ(identity.tag, "FV-101");
    EXPECT_EQ(identity.descriptor, "FEED VALVE");
    EXPECT_EQ(identity.message, "CHECKED");
    EXPECT_EQ(identity.date, kv::devframework::FormatHartDate(17, 12, 126));
    EXPECT_FALSE(identity.date.empty());
    // The assembly number is the program's own.
    EXPECT_EQ(identity.assembly, "4711");
}

}  // namespace
}  // namespace kv::appkit
