/*
 * Tests CHartDataBuilder in both directions: command and sub-command numbers plus a variable map
 * become request bytes, and reply or stored request bytes are written back into the variables of
 * that map. The tests share the path of filling a map, calculating its packet lengths, building or
 * unpacking through a builder, then comparing raw bytes, variable texts, exception codes and log
 * lines. Requests and replies are arrays with a count byte in front, and replies carry two status
 * bytes before the data. The variables keep their values between calls on the same map, so the
 * order of cases and the resets between them matter.
 */
#include "kv/hartcmds/commands/CHartDataBuilder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CommandFixtures.h"
#include "LibraryLog.h"
#include "kv/hartcmds/commands/CHartDataFrameVariable.h"
#include "kv/hartcmds/commands/CStoredHartCmdPackets.h"
#include "kv/hartcmds/support/CKvHartException.h"
#include "kv/hartcmds/support/CKvHartRspOvrException.h"

namespace {

using kv::hartcmds::test::AddParent;
using kv::hartcmds::test::AddVar;
using kv::hartcmds::test::LibraryLog;
using kv::hartcmds::test::Record;
using Bytes = std::vector<std::uint8_t>;

// Command 1 reads units and PV; command 2 has no parameters; command 130 has sub-commands:
// request SubCmdNum, SubCmdPacketLength; response SubCmdNum; sub-command 5 sends A (H_INT) and
// B (H_UCHAR) and answers R (H_UCHAR).
class CHartDataBuilderTest : public ::testing::Test {
protected:
    // Builds the map anew for each test, since the test framework creates a fresh fixture object
    // every time. The texts given to A and B are the values that requests send: 4660 is 0x1234 and
    // travels as 12 34, and 7 travels as 07. The sub-commands go into the map that AddParent
    // returns, not into the outer one, and the packet lengths are calculated last, when the
    // commands of both levels are in place.
    void SetUp() override {
        units = AddVar(map, "PVUnits", H_UCHAR);
        pv = AddVar(map, "PV", H_FLOAT);
        subCmdNum = AddVar(map, "SubCmdNum", H_UCHAR);
        AddVar(map, "SubCmdNumEx", H_UCHAR);
        length = AddVar(map, "SubCmdPacketLength", H_UCHAR);
        a = AddVar(map, "A", H_INT, 1, "4660");
        b = AddVar(map, "B", H_UCHAR, 1, "7");
        r = AddVar(map, "R", H_UCHAR);
        AddVar(map, "RqstPadding", H_UCHAR);
        AddVar(map, "RspPadding", H_UCHAR);
        map.AddHartCmdInfo(Record(1, "Read PV", {}, {"PVUnits", "PV"}), false, false);
        map.AddHartCmdInfo(Record(2, "Nothing", {}, {}), false, false);
        subs = AddParent(map, 130, {"SubCmdNum", "SubCmdPacketLength"}, {"SubCmdNum"});
        subs->SetParentCmdNum(130);
        subs->AddHartCmdInfo(Record(5, "Five", {"A", "B"}, {"R"}), false, false);
        subs->AddHartCmdInfo(Record(6, "Six", {"B"}, {"SubCmdNumEx", "R"}), false, false);
        map.CalculatePacketLengths();
    }
    static Bytes Sent(const CHartDataFrameVariable& frame) {
        return frame.GetRqstVariant().Array<std::uint8_t>();
    }
    // A reply array as the server returns it: byte count, response code 0, status 0x40, data.
    static KvVariant Reply(const Bytes& data) {
        // The count covers the response code and the status byte as well as the data, hence the 2:
        // four data bytes give a count of 6.
        Bytes reply{static_cast<std::uint8_t>(data.size() + 2), 0x00, 0x40};
        reply.insert(reply.end(), data.begin(), data.end());
        return KvVariant(reply);
    }

    CHartCmdMap map;
    CHartCmdMap* subs = nullptr;
    CKvHartVariable* units = nullptr;
    CKvHartVariable* pv = nullptr;
    CKvHartVariable* subCmdNum = nullptr;
    CKvHartVariable* length = nullptr;
    CKvHartVariable* a = nullptr;
    CKvHartVariable* b = nullptr;
    CKvHartVariable* r = nullptr;
};

TEST_F(CHartDataBuilderTest, RequestsByteExact) {
    struct Case {
        const char* what;
        std::int32_t cmd;
        std::int32_t sub;
        Bytes expected;  // count byte first
    };
    // The order matters for the last case. With sub-command -1 the builder sends the parent's own
    // variables as they stand, so 06 01 are the number and length left by the sub-command 6 case
    // before it. For sub-command 5 the bytes are count 5, number 05, length 03 for the three bytes
    // of A and B, then 12 34 and 07.
    const Case cases[] = {
        {"no variables", 2, -1, {0x00}},
        {"no variables, sub ignored", 2, 4, {0x00}},
        {"sub-command 5", 130, 5, {0x05, 0x05, 0x03, 0x12, 0x34, 0x07}},
        {"sub-command 6", 130, 6, {0x03, 0x06, 0x01, 0x07}},
        {"parent only keeps the last values", 130, -1, {0x02, 0x06, 0x01}},
    };
    CHartDataBuilder builder(&map);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CHartDataFrameVariable frame;
        builder.BuildRqstPacketFor(c.cmd, c.sub, frame);
        EXPECT_EQ(Sent(frame), c.expected);
        // The data count leaves out the count byte, so the six-element array of sub-command 5
        // gives 5.
        EXPECT_EQ(frame.GetRqstDataCount(), static_cast<std::int32_t>(c.expected.size()) - 1);
    }
    // SetUp gives neither variable a value. Building the requests filled in the sub-command number
    // and its packet length and marked both as initialised.
    EXPECT_TRUE(length->IsInitialized());
    EXPECT_TRUE(subCmdNum->IsInitialized());
}

TEST_F(CHartDataBuilderTest, NestedRequestMatchesTheOneStepForm) {
    CHartDataFrameVariable frame;
    // The builder works on the sub-command map here and gets only the number 5, yet the result
    // still begins with the parent's bytes 05 03. It has to equal what the outer map gives for 130
    // and 5.
    CHartDataBuilder(subs).BuildNestedRqstPacketFor(5, frame);
    EXPECT_EQ(Sent(frame), (Bytes{0x05, 0x05, 0x03, 0x12, 0x34, 0x07}));
}

// Command 31 carries expanded command numbers above 255 in a 16-bit "SubCmdNumEx" while the map's
// "SubCmdNum" is one byte: the request is built and the reply's echo checked all the same.
TEST(CHartDataBuilderExpandedTest, AnExpandedSubCommandTravelsInSubCmdNumExAlone) {
    CHartCmdMap map;
    // The 9 is a marker: it must survive the request for 512, which does not fit in one byte.
    CKvHartVariable* one = AddVar(map, "SubCmdNum", H_UCHAR, 1, "9");
    CKvHartVariable* expanded = AddVar(map, "SubCmdNumEx", H_UINT);
    AddVar(map, "SubCmdPacketLength", H_UCHAR);
    AddVar(map, "B", H_UCHAR, 1, "7");
    CKvHartVariable* r = AddVar(map, "R", H_UCHAR);
    CHartCmdMap* subs = AddParent(map, 31, {"SubCmdNumEx"}, {"SubCmdNumEx"});
    subs->AddHartCmdInfo(Record(512, "Expanded", {"B"}, {"R"}), false, false);
    subs->AddHartCmdInfo(Record(7, "Small", {"B"}, {"R"}), false, false);
    map.CalculatePacketLengths();
    CHartDataBuilder builder(&map);
    CHartDataFrameVariable frame;
    builder.BuildRqstPacketFor(31, 512, frame);
    // 512 is 0x0200 and is sent as 02 00, followed by B as 07, which makes three data bytes. The
    // parent lists only SubCmdNumEx for its request, so no length byte appears.
    EXPECT_EQ(frame.GetRqstVariant().Array<std::uint8_t>(), (Bytes{0x03, 0x02, 0x00, 0x07}));
    EXPECT_EQ(one->AsString(nullptr), "9");
    EXPECT_EQ(expanded->AsString(nullptr), "512");
    // The count 5 covers the response code, the status byte, the two echo bytes and R, whose 0x2A
    // is 42.
    const Bytes reply{0x05, 0x00, 0x40, 0x02, 0x00, 0x2A};
    builder.UnpackRspPacketFor(31, 512, KvVariant(reply));
    EXPECT_EQ(r->AsString(nullptr), "42");
    // The echo reads 0x0201, which is 513 and not 512. It differs only in the low byte, so the
    // test also shows that both bytes are compared.
    const Bytes wrongEcho{0x05, 0x00, 0x40, 0x02, 0x01, 0x2A};
    EXPECT_THROW(builder.UnpackRspPacketFor(31, 512, KvVariant(wrongEcho)), CKvHartException);
    // A number that fits sets both.
    CHartDataFrameVariable small;
    // The request still carries 7 as the two bytes 00 07, because the parent's request list names
    // the 16-bit variable. SubCmdNum changes from 9 to 7 only in the map.
    builder.BuildRqstPacketFor(31, 7, small);
    EXPECT_EQ(one->AsString(nullptr), "7");
    EXPECT_EQ(small.GetRqstVariant().Array<std::uint8_t>(), (Bytes{0x03, 0x00, 0x07, 0x07}));
}

TEST_F(CHartDataBuilderTest, NestedReplyReadsParentSkipsAByteThenTheSubCommand) {
    LibraryLog log;
    // The data are the parent's echo 05, one byte of any value that is skipped (FF), the
    // sub-command's number 05 again, and R as 0x2A, which is 42.
    CHartDataBuilder(subs).UnpackNestedRspPacketFor(5, Reply({0x05, 0xFF, 0x05, 0x2A}));
    EXPECT_EQ(r->AsString(nullptr), "42");
    EXPECT_EQ(log.Text().find("WARN: "), std::string::npos) << log.Text();
    // The logged bytes start at the response code, so the count byte is left out and Count=6
    // stands for two status bytes and four data bytes.
    EXPECT_TRUE(log.HasLine("INFO: ", "Rsp data for cmd 130, 5:\nCount=6: 00 40 05 FF 05 2A\n"))
        << log.Text();
    // Only the number after the skipped byte is wrong here. The parent's echo is still 05, so the
    // second number must be checked as well.
    EXPECT_THROW(
        CHartDataBuilder(subs).UnpackNestedRspPacketFor(5, Reply({0x05, 0xFF, 0x06, 0x2A})),
        CKvHartException);
}

TEST_F(CHartDataBuilderTest, PaddedSubCommandCarriesFillerBytes) {
    // Needs a map of its own, because the parent is added with the extra flag that the fixture's
    // command 130 does not have. The two sub-commands differ in size, one byte against four, so
    // that the shorter one has something to fill up.
    CHartCmdMap padded;
    for (const char* name :
         {"SubCmdNum", "SubCmdNumEx", "SubCmdPacketLength", "RqstPadding", "RspPadding"}) {
        AddVar(padded, name, H_UCHAR);
    }
    AddVar(padded, "Short", H_UCHAR, 1, "9");
    AddVar(padded, "Long", H_UINT4, 1, "1");
    CHartCmdMap* paddedSubs =
        AddParent(padded, 131, {"SubCmdNum", "SubCmdPacketLength"}, {"SubCmdNum"}, true);
    paddedSubs->SetParentCmdNum(131);
    paddedSubs->AddHartCmdInfo(Record(1, "Short", {"Short"}, {"Short"}), false, false);
    paddedSubs->AddHartCmdInfo(Record(2, "Long", {"Long"}, {"Long"}), false, false);
    padded.CalculatePacketLengths();

    CHartDataBuilder builder(&padded);
    CHartDataFrameVariable shortFrame;
    builder.BuildRqstPacketFor(131, 1, shortFrame);
    // Short holds one byte and Long four, so three zero bytes follow the 09 and the length byte
    // says 04 in both requests. The count is 6 either way: number, length and four bytes of data
    // or filler.
    EXPECT_EQ(Sent(shortFrame), (Bytes{0x06, 0x01, 0x04, 0x09, 0x00, 0x00, 0x00}));
    CHartDataFrameVariable longFrame;
    builder.BuildRqstPacketFor(131, 2, longFrame);
    EXPECT_EQ(Sent(longFrame), (Bytes{0x06, 0x02, 0x04, 0x00, 0x00, 0x00, 0x01}));
    // The reply of the short one carries three padding bytes that are read, not warned about.
    LibraryLog log;
    // The data are the echo 01, the new value 08 and three filler bytes. Their value EE differs
    // from the zeros sent, so the content of the filler does not matter on reading.
    builder.UnpackRspPacketFor(131, 1, Reply({0x01, 0x08, 0xEE, 0xEE, 0xEE}));
    EXPECT_EQ(padded.GetVariableMap()->FindVariableByName("Short", true)->AsString(nullptr), "8");
    EXPECT_EQ(log.Text().find("more data than expected"), std::string::npos) << log.Text();
}

// Runs replies of different quality through one builder and checks the exception, the log and the
// value left in R. A wrong echo or missing bytes raise an exception, while surplus bytes only
// cause a warning and R is still taken.
TEST_F(CHartDataBuilderTest, RepliesUnpackOrFail) {
    struct Case {
        const char* what;
        std::int32_t cmd;
        std::int32_t sub;
        Bytes data;  // after the two status bytes
        int code;    // 0: no exception
        const char* message;
        const char* warn;  // expected WARN line or null
        const char* rValue;
    };
    // In the mismatch message the number received comes first and the number sent second.
    // Sub-command 6 answers with SubCmdNumEx before R, so its 07 is plain data and is not held
    // against the 6. In the case with extra bytes both sizes include the two status bytes: 2 + 4 =
    // 6 received and 2 + 2 = 4 expected.
    const Case cases[] = {
        {"sub 5 echoed", 130, 5, {0x05, 0x2A}, 0, nullptr, nullptr, "42"},
        {"echo 6 for 5",
         130,
         5,
         {0x06, 0x2A},
         10024,
         "SubCmdNum in response != to SubCmdNum sent (6)!=(5)",
         nullptr,
         "0"},
        {"only the first echo is compared", 130, 6, {0x06, 0x07, 0x2B}, 0, nullptr, nullptr, "43"},
        {"two extra bytes",
         130,
         5,
         {0x05, 0x2C, 0xAA, 0xBB},
         0,
         nullptr,
         "The response data packet contains more data than expected.\nSize = 6, Expected = 4",
         "44"},
        {"short", 130, 5, {0x05}, 10004, nullptr, nullptr, "0"},
    };
    CHartDataBuilder builder(&map);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // R is shared by the cases. Setting it to 0 first means that a 0 after a failure shows R
        // was not written, rather than showing a value from an earlier case.
        r->Update("0");
        LibraryLog log;
        try {
            builder.UnpackRspPacketFor(c.cmd, c.sub, Reply(c.data));
            // Reached only when nothing was thrown, so a case that expects an error code fails
            // here if the reply is accepted.
            EXPECT_EQ(c.code, 0);
        } catch (const CKvHartException& error) {
            EXPECT_EQ(error.GetErrorCode(), c.code);
            if (c.message != nullptr) {
                EXPECT_EQ(error.GetErrorMessage(), c.message);
                EXPECT_TRUE(log.HasLine("ERROR: ", c.message));
            }
        }
        // Checked after failures too: with the wrong echo or the missing byte, R must still be 0.
        EXPECT_EQ(r->AsString(nullptr), c.rValue);
        if (c.warn != nullptr) {
            EXPECT_TRUE(log.HasLine("WARN: ", c.warn)) << log.Text();
        } else {
            EXPECT_EQ(log.Text().find("WARN: "), std::string::npos) << log.Text();
        }
    }
}

// Unpacking is not undone on failure. Variables are written in reply order, so those read before
// the data ran out keep their new values.
TEST_F(CHartDataBuilderTest, ShortReplyKeepsWhatFit) {
    units->Update("0");
    pv->Update("0");
    CHartDataBuilder builder(&map);
    try {
        // Command 1 needs five data bytes, one for the units and four for PV, and gets two. The
        // units take 07, then PV finds only 0x41 and the call fails with 10004.
        builder.UnpackRspPacketFor(1, -1, Reply({0x07, 0x41}));
        ADD_FAILURE() << "no exception";
    } catch (const CKvHartException& error) {
        EXPECT_EQ(error.GetErrorCode(), 10004);
    }
    EXPECT_EQ(units->AsString(nullptr), "7");
    EXPECT_TRUE(units->IsInitialized());
}

TEST_F(CHartDataBuilderTest, EmptyReplyOfACommandWithoutVariables) {
    LibraryLog log;
    CHartDataBuilder builder(&map);
    // Two status bytes without data are a complete reply for a command that has no response
    // variables, so no warning is due. With sub-command -1 the log line names the command number
    // alone.
    builder.UnpackRspPacketFor(2, -1, Reply({}));
    EXPECT_EQ(log.Text().find("WARN: "), std::string::npos);
    EXPECT_TRUE(log.HasLine("INFO: ", "Rsp data for cmd 2:\nCount=2: 00 40\n")) << log.Text();
}

TEST_F(CHartDataBuilderTest, RecordedServerReplyRoundTrip) {
    // Command 1 as returned by SendCommandPacketEx: byte count 7, response code 0, device status
    // 0x40, units 7 (bar), PV 10.0 as an IEEE float.
    const KvVariant recorded(Bytes{0x07, 0x00, 0x40, 0x07, 0x41, 0x20, 0x00, 0x00});
    CHartDataBuilder builder(&map);
    CHartDataFrameVariable request;
    builder.BuildRqstPacketFor(1, -1, request);
    EXPECT_EQ(Sent(request), Bytes{0x00});
    builder.UnpackRspPacketFor(1, -1, recorded);
    EXPECT_EQ(units->AsString(nullptr), "7");
    EXPECT_FLOAT_EQ(static_cast<float>(*pv), 10.0f);
    EXPECT_TRUE(pv->IsInitialized());

    // The same from the byte buffer form (the reply from the response code on).
    pv->Update("0");
    const std::uint8_t bytes[] = {0x00, 0x40, 0x07, 0x41, 0x20, 0x00, 0x00};
    // The size is 8 although the buffer holds seven bytes: it equals the eight elements of the
    // recorded array, which include the count byte that this form leaves out.
    builder.UnpackRspPacketFor(1, -1, 8, bytes);
    EXPECT_FLOAT_EQ(static_cast<float>(*pv), 10.0f);
}

TEST_F(CHartDataBuilderTest, BadReplyBuffersAreRefusedOrIgnored) {
    CHartDataBuilder builder(&map);
    pv->Update("1.5");
    // Not a byte array: the frame refuses it.
    EXPECT_THROW(builder.UnpackRspPacketFor(1, -1, KvVariant(std::int32_t{7})),
                 CKvHartRspOvrException);
    // No array can be made from these: nothing is read.
    const std::uint8_t bytes[] = {0x00, 0x40, 0x07, 0x41, 0x20, 0x00, 0x00};
    // A size of 0 and a null pointer are both accepted without an exception. PV keeping its 1.5
    // shows that neither call wrote to the variables.
    builder.UnpackRspPacketFor(1, -1, 0, bytes);
    builder.UnpackRspPacketFor(1, -1, 8, nullptr);
    EXPECT_FLOAT_EQ(static_cast<float>(*pv), 1.5f);
}

// Follows a request through the packet store: build it, store it under its parent command, change
// the variables, then unpack the stored bytes to get the old values back. The parent number must
// be stored too, because sub-command 5 can only be looked up below its parent.
TEST_F(CHartDataBuilderTest, StoredRequestsRestoreTheVariables) {
    CHartDataBuilder builder(&map);
    CHartDataFrameVariable frame;
    builder.BuildRqstPacketFor(130, 5, frame);
    CStoredHartCmdPackets store;
    store.AddPacket("five", frame.GetRqstVariant(), 130, nullptr);
    // Moves both variables away from the values in the packet, as the checks below would otherwise
    // pass without any unpacking.
    a->Update("1");
    b->Update("2");
    // The stored bytes are 05 05 03 12 34 07. The length variable is restored from the 03, A from
    // 12 34 (4660) and B from the 07.
    builder.UnpackRqstPacketFor(5, *store.GetPacketAt(0), store.GetParentCmdAt(0));
    EXPECT_EQ(a->AsString(nullptr), "4660");
    EXPECT_EQ(b->AsString(nullptr), "7");
    EXPECT_EQ(length->AsString(nullptr), "3");
    // The builder still works on its own map.
    EXPECT_EQ(builder.GetHartCmdMap(), &map);

    LibraryLog log;
    try {
        // Command 1 exists but has no sub-commands, so the lookup fails and the message joins both
        // numbers as 1.5. The parent 99 further down is not defined at all and fails as well.
        builder.UnpackRqstPacketFor(5, *store.GetPacketAt(0), 1);
        ADD_FAILURE() << "no exception";
    } catch (const CKvHartException& error) {
        EXPECT_EQ(error.GetErrorCode(), 10010);
        EXPECT_EQ(error.GetErrorMessage(),
                  "Can not find the definition for the stored command 1.5.");
    }
    EXPECT_TRUE(log.HasLine("ERROR: ", "Can not find the definition for the stored command 1.5."));
    EXPECT_THROW(builder.UnpackRqstPacketFor(5, *store.GetPacketAt(0), 99), CKvHartException);
}

TEST_F(CHartDataBuilderTest, UndefinedCommandsFail) {
    CHartDataBuilder builder(&map);
    CHartDataFrameVariable frame;
    struct Case {
        const char* what;
        std::function<void()> action;
        const char* message;
    };
    // The wording depends on the call: the form without a sub-command says "command number 9", the
    // others "command 9". In the last case the parent 130 is found and the 9 in the message is the
    // sub-command. The actions capture the builder and the frame by reference and run only in the
    // loop below, inside the try block.
    const Case cases[] = {
        {"build", [&] { builder.BuildRqstPacketFor(9, frame); }, "Could not find command number 9"},
        {"build sub", [&] { builder.BuildRqstPacketFor(9, 1, frame); }, "Could not find command 9"},
        {"unpack", [&] { builder.UnpackRspPacketFor(9, 1, Reply({})); },
         "Could not find command 9"},
        {"sub", [&] { builder.BuildRqstPacketFor(130, 9, frame); }, "Could not find command 9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.action();
            ADD_FAILURE() << "no exception";
        } catch (const CKvHartException& error) {
            EXPECT_EQ(error.GetErrorCode(), 10010);
            EXPECT_EQ(error.GetErrorMessage(), c.message);
        }
    }
}

}  // namespace
