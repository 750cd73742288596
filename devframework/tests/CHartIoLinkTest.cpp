/*
 * Checks how a link turns a command into a server call and a reply back into variable values.
 * SendCommand builds the request from the current variables, traces it, passes it to the
 * process-wide server unless the link is offline, and unpacks the reply only if it is usable.
 * Connect and ConnectByTag go to the same server and keep the identity bytes of a successful reply
 * in the link's members. Replies and identities must be given to the recording server before the
 * call that uses them.
 */
#include "io/CHartIoLink.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "DeviceTestEnvironment.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/KvComError.h"

namespace kv::devframework::test {
namespace {

// 12.5 big-endian.
const std::vector<std::uint8_t> kPvBytes = {0x41, 0x48, 0x00, 0x00};

class CHartIoLinkTest : public DeviceTest {
protected:
    // Device() returns the singleton, so repeated calls reach the same link and its state, such as
    // the offline flag, carries over.
    CHartIoLinkBase& Link() { return *Device().GetIoLink(); }

    // The presets 7 and 1.0 differ from the reply values 32 and 12.5 used below, so an unpacked
    // reply can be told from an ignored one.
    void PresetVariables() {
        Variable("PVUnits")->SetValue(std::uint8_t{7});
        Variable("PV")->SetValue(1.0f);
    }
    std::uint8_t Units() { return Variable("PVUnits")->Value(std::uint8_t{}); }
    float Pv() { return Variable("PV")->Value(0.0f); }
};

TEST_F(CHartIoLinkTest, OfflineBuildsAndTracesTheRequestButSendsNothing) {
    Variable("PollingAddress")->SetValue(std::uint8_t{4});
    Link().SetOffline(true);
    CmdCtrlBlock block(1, 1);
    // The marker 77 shows whether the block's command number is touched. Offline it survives,
    // while an online call leaves the sent number there.
    block.m_Cmd = 77;
    Link().SendCommand(6, &block, -1);
    // Offline counts as success: status 1 with response word 0 passes IsResponseOk(), so callers
    // need no special case.
    EXPECT_EQ(block.m_Status, 1);
    EXPECT_EQ(block.m_RspWord, 0);
    EXPECT_EQ(block.m_Cmd, 77);
    EXPECT_TRUE(block.IsResponseOk());
    EXPECT_TRUE(m_server->packets.empty());
    EXPECT_EQ(Variable("PollingAddress")->Value(std::uint8_t{}), 4);
    // The second traced byte is the polling address 4 set above, so the request is built from the
    // variables even though it is not sent.
    EXPECT_NE(LogText().find("INFO: Rqst data for cmd 6, -1:\nCount=2: 01 04"), std::string::npos)
        << LogText();
}

TEST_F(CHartIoLinkTest, OnlineHandsTheBuiltRequestToTheServer) {
    Variable("PollingAddress")->SetValue(std::uint8_t{4});
    PacketReply reply;
    reply.data = {4};
    // The reply is queued first because SendCommand returns only after the server has answered.
    m_server->replies.push_back(reply);
    CmdCtrlBlock block(1, 1);
    Link().SendCommand(6, &block, -1);
    ASSERT_EQ(m_server->packets.size(), 1u);
    EXPECT_EQ(m_server->packets[0].cmd, 6);
    EXPECT_EQ(m_server->packets[0].request, (std::vector<std::uint8_t>{1, 4}));
    EXPECT_EQ(block.m_Cmd, 6);
}

// The first fields script the server's answer. With touchBlock false the server leaves the control
// block as it got it, and unpacked tells whether the variables may change.
struct ReplyCase {
    const char* name;
    HRESULT result;
    bool touchBlock;
    std::int32_t status;
    std::int32_t rspWord;
    bool unpacked;
};

// A reply is usable with status 1 and a response word that is at most a warning: 0x0800 is
// unpacked, 0x1000 is not. Negative statuses are not unpacked either. S_FALSE is no error for the
// call, but the block is then never filled, so the data must be ignored as well.
const std::vector<ReplyCase> kReplies = {
    {"Success", S_OK, true, 1, 0x0000, true},
    {"WarningIsUsable", S_OK, true, 1, 0x0800, true},
    {"AccessRestrictedIsNot", S_OK, true, 1, 0x1000, false},
    {"ServerBusy", S_OK, true, -2, 0x8000, false},
    {"Timeout", S_OK, true, -3, 0x0000, false},
    {"NoCommandLockInTheSystem", S_FALSE, false, 0, 0, false},
};

class CHartIoLinkReplyTest : public CHartIoLinkTest,
                             public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(CHartIoLinkReplyTest, UnpacksOnlyAUsableReplyAndNeverThrows) {
    const ReplyCase& c = GetParam();
    PresetVariables();
    PacketReply reply;
    reply.result = c.result;
    reply.touchBlock = c.touchBlock;
    reply.status = c.status;
    reply.rspWord = c.rspWord;
    // The data is complete in each case, so a row marked as not unpacked fails to change the
    // variables because of its status, not for lack of bytes. 32 goes to PVUnits and 41 48 00 00
    // to PV: 1.5625 times 8 is 12.5.
    reply.data = {32};
    reply.data.insert(reply.data.end(), kPvBytes.begin(), kPvBytes.end());
    m_server->replies.push_back(reply);
    CmdCtrlBlock block(1, 1);
    // Device and communication errors are reported through the block; the call throws only when
    // the server call itself fails.
    ASSERT_NO_THROW(Link().SendCommand(1, &block, -1));
    EXPECT_EQ(Units(), c.unpacked ? 32 : 7);
    EXPECT_FLOAT_EQ(Pv(), c.unpacked ? 12.5f : 1.0f);
    if (c.touchBlock) {
        EXPECT_EQ(block.m_Status, c.status);
        EXPECT_EQ(block.m_RspWord, c.rspWord);
    } else {
        // The block stays as the server left it: untouched.
        EXPECT_EQ(block.m_Status, 0);
        EXPECT_EQ(block.m_RspWord, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Replies, CHartIoLinkReplyTest, ::testing::ValuesIn(kReplies),
                         [](const auto& info) { return std::string(info.param.name); });

// E_FAIL is a negative HRESULT and becomes an exception that carries it, unlike S_FALSE in the
// table above, which returns normally.
TEST_F(CHartIoLinkTest, AFailedServerCallThrowsItsResult) {
    PresetVariables();
    PacketReply reply;
    reply.result = E_FAIL;
    m_server->replies.push_back(reply);
    CmdCtrlBlock block(1, 1);
    try {
        Link().SendCommand(1, &block, -1);
        FAIL() << "no exception";
    } catch (const KvComError& error) {
        EXPECT_EQ(error.Error(), E_FAIL);
    }
    EXPECT_EQ(Units(), 7);
}

TEST_F(CHartIoLinkTest, WithoutAServerTheCallThrowsEPointer) {
    // The link is fetched while the server is still in place. Clearing the server afterwards takes
    // effect at once, so the link looks it up for each call instead of keeping the earlier one.
    CHartIoLinkBase& link = Link();
    SetProcessHartIO(nullptr);
    CmdCtrlBlock block(1, 1);
    try {
        link.SendCommand(1, &block, -1);
        FAIL() << "no exception";
    } catch (const KvComError& error) {
        EXPECT_EQ(error.Error(), E_POINTER);
    }
}

TEST_F(CHartIoLinkTest, AReplyThatArrivesAfterGoingOfflineIsNotUnpacked) {
    PresetVariables();
    CHartIoLinkBase& link = Link();
    PacketReply reply;
    reply.data = {32, 0x41, 0x48, 0x00, 0x00};
    // Goes offline while the server is handling the packet. The offline flag therefore has to be
    // checked again after the call, or this otherwise good reply would overwrite the presets.
    reply.during = [&link] { link.SetOffline(true); };
    m_server->replies.push_back(reply);
    CmdCtrlBlock block(1, 1);
    link.SendCommand(1, &block, -1);
    EXPECT_EQ(Units(), 7);
}

TEST_F(CHartIoLinkTest, AShortReplyFailsInTheUnpacker) {
    PresetVariables();
    PacketReply reply;
    // PV needs four bytes but only one follows the units, so the unpacker runs out of data. The
    // kind of exception is left open.
    reply.data = {32, 0x41};
    m_server->replies.push_back(reply);
    CmdCtrlBlock block(1, 1);
    EXPECT_ANY_THROW(Link().SendCommand(1, &block, -1));
}

TEST_F(CHartIoLinkTest, ConnectReadsTheIdentityFromTheCommandZeroReply) {
    m_server->identity = {254, 0x60, 0x11, 5, 7, 3, 2, 0x09, 0x40, 0x80, 0x00, 0x01};
    // Both words start at -1, so the 0 expected in error has to come from the call.
    std::int16_t error = -1;
    std::int16_t status = -1;
    EXPECT_EQ(Link().Connect(&error, &status), S_OK);
    EXPECT_EQ(error, 0);
    const CHartIoLinkBase& link = Link();
    EXPECT_EQ(link.m_MfgID, 0x60);
    EXPECT_EQ(link.m_DeviceType, 0x11);
    EXPECT_EQ(link.m_Preambles, 5);
    EXPECT_EQ(link.m_CmdRev, 7);
    EXPECT_EQ(link.m_TxRev, 3);
    EXPECT_EQ(link.m_SWRev, 2);
    EXPECT_EQ(link.m_HWRev, 0x09);
    EXPECT_EQ(link.m_Flags, 0x40);
    // The reader sign-extends the three bytes; the id keeps only 24 bits.
    EXPECT_EQ(link.m_DeviceID, 0x800001u);
}

TEST_F(CHartIoLinkTest, AFailedConnectKeepsTheEarlierIdentityAndWarns) {
    m_server->identity = {254, 0x60, 0x11, 5, 7, 3, 2, 0x09, 0x40, 0x00, 0x00, 0x2A};
    std::int16_t error = 0;
    std::int16_t status = 0;
    ASSERT_EQ(Link().Connect(&error, &status), S_OK);
    // Manufacturer, type and the last id byte differ from the first identity, so taking over this
    // reply would show.
    m_server->identity = {254, 0x26, 0x99, 5, 7, 3, 2, 0x09, 0x40, 0x00, 0x00, 0x2B};
    m_server->connectError = -3;
    m_server->connectStatus = static_cast<std::int16_t>(0x8000);
    // A device that does not answer is no failed call: the HRESULT stays S_OK and the error word
    // tells the caller.
    EXPECT_EQ(Link().Connect(&error, &status), S_OK);
    EXPECT_EQ(error, -3);
    EXPECT_EQ(Link().m_MfgID, 0x60);
    EXPECT_EQ(Link().m_DeviceID, 0x2Au);
    // The words are logged as 16-bit hex, so -3 appears as 0xFFFD.
    EXPECT_NE(LogText().find("WARN: Connect() failed: Error=0xFFFD, Status=0x8000, "
                             "HRESULT=0x00000000"),
              std::string::npos)
        << LogText();
}

TEST_F(CHartIoLinkTest, ConnectByTagPassesTheTagAndReadsTheIdentity) {
    m_server->identity = {254, 0x60, 0x12, 5, 7, 3, 2, 0x09, 0x40, 0x00, 0x00, 0x01};
    std::int16_t error = 0;
    std::int16_t status = 0;
    EXPECT_EQ(Link().ConnectByTag(&error, &status, "FT-101"), S_OK);
    EXPECT_EQ(m_server->connectTags, std::vector<std::string>{"FT-101"});
    EXPECT_EQ(Link().m_DeviceType, 0x12);
}

// A negative HRESULT throws, in contrast to a negative error word, which is only handed back.
TEST_F(CHartIoLinkTest, ANegativeConnectResultThrows) {
    m_server->connectResult = E_FAIL;
    std::int16_t error = 0;
    std::int16_t status = 0;
    EXPECT_THROW(Link().Connect(&error, &status), KvComError);
}

TEST_F(CHartIoLinkTest, MissingOutputsAreRefusedNotWrittenThrough) {
    std::int16_t word = 0;
    // The connect calls return E_POINTER while SendCommand throws it. In both cases the check
    // comes before the server is reached, as the counts of connects and packets show.
    EXPECT_EQ(Link().Connect(nullptr, &word), E_POINTER);
    EXPECT_EQ(Link().ConnectByTag(&word, nullptr, "T"), E_POINTER);
    EXPECT_EQ(m_server->connects, 0);
    try {
        Link().SendCommand(1, nullptr, -1);
        FAIL() << "no exception";
    } catch (const KvComError& error) {
        EXPECT_EQ(error.Error(), E_POINTER);
    }
    EXPECT_TRUE(m_server->packets.empty());
}

TEST_F(CHartIoLinkTest, CancelReachesTheServer) {
    Link().CancelCurrentCommand();
    EXPECT_EQ(m_server->cancels, 1);
}

// Needs no device or server, as the base only answers E_NOTIMPL. The offline flag is the
// exception: it lives in the base and starts out false.
TEST(CHartIoLinkBaseTest, TheBaseImplementsNothing) {
    CHartIoLinkBase base;
    std::int16_t error = 0;
    std::int16_t status = 0;
    EXPECT_EQ(base.Connect(&error, &status), E_NOTIMPL);
    EXPECT_EQ(base.ConnectByTag(&error, &status, "T"), E_NOTIMPL);
    EXPECT_FALSE(base.IsOffline());
    base.SetOffline(true);
    EXPECT_TRUE(base.IsOffline());
}

}  // namespace
}  // namespace kv::devframework::test
