// The device object's sends: one command, and canned commands and sequences.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DeviceTestEnvironment.h"
#include "device/CHartDevice.h"
#include "kv/hartcmds/support/CKvHartException.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/KvComError.h"

namespace kv::devframework::test {
namespace {

// Builds a reply that did arrive. Tests of a COM failure set PacketReply::result themselves. The
// high byte of rspWord ends up in HartCmdStatus and the low byte in DeviceStatus, so 0x0840 gives
// 8 and 0x40.
PacketReply Reply(std::int32_t status, std::int32_t rspWord, std::vector<std::uint8_t> data = {}) {
    PacketReply reply;
    reply.status = status;
    reply.rspWord = rspWord;
    reply.data = std::move(data);
    return reply;
}

// Command 1's data: units 32, then 12.5 big-endian.
const std::vector<std::uint8_t> kCommand1Data = {32, 0x41, 0x48, 0x00, 0x00};

class SendHartCmdTest : public DeviceTest {
protected:
    int StatusVariable(const char* name) { return Variable(name)->Value(std::uint8_t{}); }
};

// A command status of 8 is not a failure: the send returns true, unpacks the data and logs neither
// an error nor a warning.
TEST_F(SendHartCmdTest, AUsableReplySetsTheStatusVariablesAndUnpacks) {
    CHartDevice& device = Device();
    m_server->replies.push_back(Reply(1, 0x0840, kCommand1Data));
    CmdCtrlBlock block(1, 1);
    EXPECT_TRUE(device.SendHartCmd(1, &block, -1));
    EXPECT_EQ(StatusVariable("HartCmdStatus"), 8);
    EXPECT_EQ(StatusVariable("DeviceStatus"), 0x40);
    EXPECT_TRUE(Variable("HartCmdStatus")->IsInitialized());
    EXPECT_TRUE(Variable("DeviceStatus")->IsInitialized());
    EXPECT_EQ(Variable("PVUnits")->Value(std::uint8_t{}), 32);
    // The caller's block comes back with its flags as they were, although the show flag was off
    // while the server had it.
    EXPECT_EQ(block.m_InUse, 1);
    EXPECT_EQ(block.m_ShowErrors, 1);
    // The server sees the block without the show flag: no second box from the server.
    EXPECT_EQ(m_server->packets.at(0).showErrorsSeen, 0);
    EXPECT_TRUE(m_notifier.Boxes().empty());
    EXPECT_EQ(LogText().find("ERROR"), std::string::npos) << LogText();
    EXPECT_EQ(LogText().find("WARN: Sent"), std::string::npos) << LogText();
}

TEST_F(SendHartCmdTest, OfflineAnswersLocallyWithZeroStatus) {
    CHartDevice& device = Device();
    // Starts from 5 so that the 0 expected below proves the offline path writes the variable and
    // does not just leave it alone.
    Variable("HartCmdStatus")->SetValue(std::uint8_t{5});
    device.SetOffline(true);
    EXPECT_TRUE(device.SendHartCmd(3, nullptr, -1));
    EXPECT_EQ(StatusVariable("HartCmdStatus"), 0);
    EXPECT_EQ(StatusVariable("DeviceStatus"), 0);
    EXPECT_TRUE(m_server->packets.empty());
    EXPECT_TRUE(m_notifier.Boxes().empty());
}

// One failing reply and what the user and the log get from it. The message serves as the whole box
// text and, after the level prefix, as the start of the log line.
struct FailureCase {
    const char* name;
    std::int32_t status;
    std::int32_t rspWord;
    const char* message;
    const char* level;
};

// The first case fails through its response word although the status is 1; the other two have a
// negative status. Only the busy server is logged as a warning. A zero response word is expected
// as "0000", without the 0x the others carry.
const std::vector<FailureCase> kFailures = {
    {"AccessRestricted", 1, 0x1000,
     "Sent Cmd 3, -1 Device Failed: Access restricted (RspCode 0x1000)", "ERROR: "},
    {"ServerBusy", -2, 0x8000, "Sent Cmd 3, -1 Device Failed: KvHartCom Busy (RspCode 0x8000)",
     "WARN: "},
    {"Timeout", -3, 0x0000, "Sent Cmd 3, -1 Device Failed: Timeout (RspCode 0000)", "ERROR: "},
};

class SendFailureTest : public SendHartCmdTest,
                        public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SendFailureTest, LogsTwiceShowsOnceAndReturnsFalse) {
    const FailureCase& c = GetParam();
    CHartDevice& device = Device();
    m_server->replies.push_back(Reply(c.status, c.rspWord));
    CmdCtrlBlock block(1, 1);
    EXPECT_FALSE(device.SendHartCmd(3, &block, -1));
    EXPECT_EQ(block.m_ShowErrors, 1);
    const auto boxes = m_notifier.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, c.message);
    EXPECT_EQ(boxes[0].caption, kProductTitle);
    // For ServerBusy this gives "WARN: Sent Cmd 3, -1 Device Failed: KvHartCom Busy (RspCode
    // 0x8000).  KvHartComm Error = -2".
    const std::string first = std::string(c.level) + c.message + ".  KvHartComm Error = " +
                              std::to_string(static_cast<std::int16_t>(c.status));
    EXPECT_EQ(LogLinesWith(first), 1) << LogText();
    EXPECT_EQ(
        LogLinesWith(std::string(c.level) + "Failure occurred during cmd 3, -1 send/response:"), 1)
        << LogText();
}

// The case name becomes part of the test name, so it may hold only letters and digits and must be
// unique.
INSTANTIATE_TEST_SUITE_P(Replies, SendFailureTest, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SendHartCmdTest, AThrowingBlockGets10009MarkedReportedWhenShown) {
    CHartDevice& device = Device();
    m_server->replies.push_back(Reply(1, 0x1040));
    // The three-argument form starts with the throw flag; the two-argument form used elsewhere
    // leaves failures to the return value.
    CmdCtrlBlock block(true, 1, 1);
    try {
        device.SendHartCmd(3, &block, -1);
        // Reached only when the send returns normally. FAIL returns from the test and throws
        // nothing, so the catch below cannot swallow it.
        FAIL() << "no exception";
    } catch (const CKvHartException& error) {
        EXPECT_EQ(error.GetErrorCode(), 10009);
        EXPECT_EQ(error.GetErrorMessage(),
                  "Sent Cmd 3, -1 Device Failed: Access restricted (RspCode 0x1040)");
        // Marked as reported because the box was already shown; a handler further up can tell from
        // this not to show it again.
        EXPECT_TRUE(error.IsReported());
        EXPECT_EQ(error.GetStatus(), 1);
        EXPECT_EQ(error.GetRspWord(), 0x1040);
    }
    EXPECT_EQ(m_notifier.Boxes().size(), 1u);
    EXPECT_EQ(block.m_ShowErrors, 1);
    // The status variable is set from the high byte of 0x1040 even though the send ends in an
    // exception.
    EXPECT_EQ(StatusVariable("HartCmdStatus"), 0x10);
}

TEST_F(SendHartCmdTest, WithoutTheCallersShowFlagNothingIsShownOrMarked) {
    CHartDevice& device = Device();
    m_server->replies.push_back(Reply(1, 0x1000));
    CmdCtrlBlock block(true, 1, 0);
    try {
        device.SendHartCmd(3, &block, -1);
        FAIL() << "no exception";
    } catch (const CKvHartException& error) {
        // No box was shown, so the exception stays unmarked and whoever catches it can still tell
        // the user.
        EXPECT_FALSE(error.IsReported());
    }
    EXPECT_TRUE(m_notifier.Boxes().empty());
    EXPECT_EQ(block.m_ShowErrors, 0);
}

TEST_F(SendHartCmdTest, TheDevicesShowFlagOffSuppressesEveryBox) {
    CHartDevice& device = Device();
    // The device's own flag overrules the block's, which still asks for boxes. It silences the box
    // only: the log line is expected as usual.
    device.SetShowErrors(false);
    m_server->replies.push_back(Reply(1, 0x1000));
    CmdCtrlBlock block(1, 1);
    EXPECT_FALSE(device.SendHartCmd(3, &block, -1));
    EXPECT_TRUE(m_notifier.Boxes().empty());
    EXPECT_EQ(LogLinesWith("ERROR: Sent Cmd 3, -1 Device Failed"), 1);
}

TEST_F(SendHartCmdTest, ANullBlockShowsButNeverThrows) {
    CHartDevice& device = Device();
    m_server->replies.push_back(Reply(-3, 0));
    // With no block there is no throw flag to ask for an exception, so the timeout comes back as
    // false, and the box is shown.
    EXPECT_FALSE(device.SendHartCmd(3));
    EXPECT_EQ(m_notifier.Boxes().size(), 1u);
}

TEST_F(SendHartCmdTest, TheShowFlagComesBackSoTheNextFailureShowsToo) {
    CHartDevice& device = Device();
    m_server->replies.push_back(Reply(-3, 0));
    m_server->replies.push_back(Reply(-3, 0));
    // Both sends share this block. If the show flag stayed cleared after the first, the second
    // failure would be silent and the count below would be 1.
    CmdCtrlBlock block(1, 1);
    EXPECT_FALSE(device.SendHartCmd(3, &block, -1));
    EXPECT_FALSE(device.SendHartCmd(3, &block, -1));
    EXPECT_EQ(m_notifier.Boxes().size(), 2u);
}

TEST_F(SendHartCmdTest, AnUnpackFailureIsReportedWithTheBlocksValues) {
    CHartDevice& device = Device();
    // The reply itself is good, with status 1 and response word 0, so the failure arises only when
    // its single byte is unpacked.
    m_server->replies.push_back(Reply(1, 0, {32}));  // command 1 needs five data bytes
    CmdCtrlBlock block(true, 1, 1);
    try {
        device.SendHartCmd(1, &block, -1);
        FAIL() << "no exception";
    } catch (const CKvHartException& error) {
        EXPECT_TRUE(error.IsReported());
        EXPECT_EQ(error.GetStatus(), 1);
    }
    const auto boxes = m_notifier.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    // A search that starts at position 0 and must match there tests the beginning only; the reason
    // that follows is left open.
    EXPECT_EQ(boxes[0].text.rfind("Failure occurred during cmd 1, -1 send/response:\n", 0), 0u)
        << boxes[0].text;
}

TEST_F(SendHartCmdTest, AComFailureSetsStatus13AndKeepsTheStatusVariables) {
    CHartDevice& device = Device();
    m_server->replies.push_back(Reply(1, 0x0840, kCommand1Data));
    // A good send first puts 8 and 0x40 into the status variables, so the checks below can show
    // that the failed send left them alone.
    ASSERT_TRUE(device.SendHartCmd(1, nullptr, -1));
    PacketReply failing;
    failing.result = E_FAIL;
    // One failing reply for each of the two sends, the first without and the second with the throw
    // flag.
    m_server->replies.push_back(failing);
    m_server->replies.push_back(failing);
    CmdCtrlBlock block(1, 1);
    EXPECT_FALSE(device.SendHartCmd(3, &block, -1));
    // No reply status arrived from the server, so the block gets -13 in its place.
    EXPECT_EQ(block.m_Status, -13);
    EXPECT_EQ(StatusVariable("HartCmdStatus"), 8);
    EXPECT_EQ(StatusVariable("DeviceStatus"), 0x40);
    const auto boxes = m_notifier.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "COM error 80004005 occurred during send cmd 3:\nUnspecified error");
    EXPECT_EQ(LogLinesWith("ERROR: COM error 80004005 occurred during send cmd 3:"), 1);

    // The same block again, now throwing: the COM failure leaves as KvComError, not as
    // CKvHartException, and the show flag is still restored.
    block.SetThrowOnError(true);
    try {
        device.SendHartCmd(3, &block, -1);
        FAIL() << "no exception";
    } catch (const KvComError& error) {
        EXPECT_EQ(error.Error(), E_FAIL);
    }
    EXPECT_EQ(block.m_ShowErrors, 1);
}

// ---- canned commands

class SendCannedCmdTest : public SendHartCmdTest {};

TEST_F(SendCannedCmdTest, FixedRequestValuesAreSetBeforeTheSend) {
    CHartDevice& device = Device();
    m_server->replies.push_back(Reply(1, 0, {9}));
    CmdCtrlBlock block(1, 1);
    device.SendCannedCmd("Set Address", &block);
    ASSERT_EQ(m_server->packets.size(), 1u);
    EXPECT_EQ(m_server->packets[0].cmd, 6);
    // The test sets no request variable itself, so the bytes 1 and 9 have to be in place by the
    // time the packet is built.
    EXPECT_EQ(m_server->packets[0].request, (std::vector<std::uint8_t>{1, 9}));
    EXPECT_NE(LogText().find("INFO3: Entering SendHartCmd(Set Address)"), std::string::npos);
    EXPECT_NE(LogText().find("INFO3: Sending Canned Command 'Set Address'"), std::string::npos);
}

TEST_F(SendCannedCmdTest, ResponseFieldsAreCopiedToTheNamedVariables) {
    CHartDevice& device = Device();
    m_server->replies.push_back(Reply(1, 0, kCommand1Data));
    CmdCtrlBlock block(1, 1);
    device.SendCannedCmd("Units Copy", &block);
    // The reply's first byte, 32, is unpacked as the units of command 1 and must then arrive in
    // the second variable as well.
    EXPECT_EQ(Variable("UnitsCopy")->Value(std::uint8_t{}), 32);
}

TEST_F(SendCannedCmdTest, AFailedStepWithoutThrowLetsTheWalkGoOn) {
    CHartDevice& device = Device();
    m_server->replies.push_back(Reply(1, 0, kCommand1Data));
    // The middle step fails with access restricted. Its box is the only one, and the third step,
    // command 13, is still sent.
    m_server->replies.push_back(Reply(1, 0x1000));
    m_server->replies.push_back(Reply(1, 0));
    CmdCtrlBlock block(1, 1);
    device.SendCannedCmd("Three Steps", &block);
    ASSERT_EQ(m_server->packets.size(), 3u);
    EXPECT_EQ(m_server->packets[2].cmd, 13);
    EXPECT_EQ(m_notifier.Boxes().size(), 1u);
}

TEST_F(SendCannedCmdTest, AnExceptionEndsTheWalkWithOneBox) {
    CHartDevice& device = Device();
    m_server->replies.push_back(Reply(1, 0, kCommand1Data));
    m_server->replies.push_back(Reply(1, 0x1000));
    // Same replies as the test before for the first two steps, but with the throw flag: no third
    // packet may follow the failure.
    CmdCtrlBlock block(true, 1, 1);
    EXPECT_THROW(device.SendCannedCmd("Three Steps", &block), CKvHartException);
    EXPECT_EQ(m_server->packets.size(), 2u);
    // The step's own box already told the user.
    const auto boxes = m_notifier.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.rfind("Sent Cmd 3, -1", 0), 0u) << boxes[0].text;
}

// The failure comes before a packet exists, so no send has shown a box and the walk shows its own,
// naming the canned command. Without the throw flag the call then simply returns.
TEST_F(SendCannedCmdTest, AStepThatCannotBeSetUpGetsTheCannedBox) {
    CHartDevice& device = Device();
    CmdCtrlBlock block(false, 1, 1);
    device.SendCannedCmd("Bad Param", &block);
    EXPECT_TRUE(m_server->packets.empty());
    const auto boxes = m_notifier.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              "Error occurred during the canned command Bad Param:\n"
              "Could not find variable named Nowhere");
}

TEST_F(SendCannedCmdTest, AnUnknownNameGives10010) {
    CHartDevice& device = Device();
    CmdCtrlBlock block(true, 1, 1);
    try {
        device.SendCannedCmd("No Such Thing", &block);
        FAIL() << "no exception";
    } catch (const CKvHartException& error) {
        EXPECT_EQ(error.GetErrorCode(), 10010);
        // The walk's own box also counts as reporting, so the exception leaves marked.
        EXPECT_TRUE(error.IsReported());
    }
    const auto boxes = m_notifier.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              "Error occurred during the canned command No Such Thing:\n"
              "Could not find canned command or sequence named No Such Thing");
    EXPECT_TRUE(m_server->packets.empty());
}

// The call returns nothing, so without the throw flag the box is the only sign to the user that
// the name was not found.
TEST_F(SendCannedCmdTest, WithoutThrowAnUnknownNameOnlyShows) {
    CHartDevice& device = Device();
    CmdCtrlBlock block(false, 1, 1);
    EXPECT_NO_THROW(device.SendCannedCmd("No Such Thing", &block));
    EXPECT_EQ(m_notifier.Boxes().size(), 1u);
}

// A name that is a number needs no canned definition: "13" goes out as command 13, where other
// unknown names end in error 10010.
TEST_F(SendCannedCmdTest, ACommandNumberNameIsSentAsOneStep) {
    CHartDevice& device = Device();
    m_server->replies.push_back(Reply(1, 0));
    CmdCtrlBlock block(1, 1);
    device.SendCannedCmd("13", &block);
    ASSERT_EQ(m_server->packets.size(), 1u);
    EXPECT_EQ(m_server->packets[0].cmd, 13);
}

TEST_F(SendCannedCmdTest, AComFailureThrownByTheSendEndsTheWalk) {
    CHartDevice& device = Device();
    PacketReply failing;
    failing.result = E_FAIL;
    m_server->replies.push_back(failing);
    CmdCtrlBlock block(false, 1, 0);
    // Without the throw flag the send handles it and the walk goes on.
    EXPECT_NO_THROW(device.SendCannedCmd("Three Steps", &block));
    // Only one reply was queued, for the failing first step; the other two steps were still sent.
    EXPECT_EQ(m_server->packets.size(), 3u);
    m_server->replies.push_back(failing);
    block.SetThrowOnError(true);
    EXPECT_THROW(device.SendCannedCmd("Three Steps", &block), KvComError);
    // The packet list runs on from the first walk: 3 plus the one step sent before the exception
    // makes 4.
    EXPECT_EQ(m_server->packets.size(), 4u);
}

}  // namespace
}  // namespace kv::devframework::test
