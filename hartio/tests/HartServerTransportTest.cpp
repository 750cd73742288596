// The server object in outside-HART-server mode against the stand-in server: the objects it
// creates, the connection by tag, the busy reply, and status -13 after one try for every failure.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "BindingReset.h"
#include "CaseNames.h"
#include "FakeProviders.h"
#include "HexBytes.h"
#include "kv/hartio/HartServerProvider.h"
#include "kv/platform/KvVariant.h"
#include "opc/HartServerTransport.h"
#include "server/CKVHartIO.h"

namespace kv::hartio::test {
namespace {


using std::chrono::milliseconds;

// The creation entries as they stand in the script's call log, in the form "Create", class,
// interface.
const std::string kCreateChecker =
    std::string("Create ") + kHartServerCheckerClass + " " + kHartServerCheckerInterface;
const std::string kCreateThird =
    std::string("Create ") + kHartServerThirdClass + " " + kHartServerThirdInterface;
const std::string kCreateComm =
    std::string("Create ") + kHartServerCommClass + " " + kHartServerCommInterface;

// Command 0 of a device in the outside server's form: command, count, status, identity.
constexpr char kCommand0Reply[] = "00 0E 00 00 FE 60 11 05 07 01 01 02 00 00 00 2A";

// Runs the server against a scripted provider library that logs the calls it gets. A test selects
// the mode, queues the replies it needs, starts an exchange and then compares the log or the
// caller's variables. A reply has to be queued before the exchange that reads it.
class HartServerModeTest : public FakeClockServerTest {
protected:
    void SetUp() override {
        FakeClockServerTest::SetUp();
        m_script.Reset();
        // Set before a test switches the mode, because the switch is what leads to the objects
        // being created from this provider.
        m_server->HartServer().SetProviderName(KV_FAKE_HARTSERVER_PATH);
    }

    // The wait has no limit of its own, so tests in which the objects cannot be created switch the
    // mode directly instead. A failed assertion here leaves only this helper, not the test that
    // called it.
    void Select() {
        ASSERT_EQ(Run([&] { return m_server->SetHARTServerMode(1); }), S_OK);
        // The IO thread creates the objects on its next pass.
        ASSERT_TRUE(Run([&] {
            while (!m_server->HartServer().IsCreated()) {
                kv::platform::Sleep(10);
            }
            return true;
        }));
    }
    struct Outcome {
        std::int16_t error = 0;
        std::int16_t status = 0;
    };
    Outcome ConnectByTag(const std::string& tag) {
        return Run([&] {
            Outcome out;
            (void)m_server->ConnectByTag(&out.error, &out.status, tag);
            return out;
        });
    }
    // Both return values are dropped: a test judges the exchange by the error and status written
    // to the outcome.
    Outcome Send(std::uint8_t command) {
        return Run([&] {
            Outcome out;
            std::int16_t numberBytes = 0;
            (void)m_server->BuildCommand(command);
            (void)m_server->SendCommand(&numberBytes, &out.error, &out.status);
            return out;
        });
    }
    // The lock is needed because the server's IO thread works with the same script while the test
    // thread queues.
    void Reply(std::string_view hex) {
        std::lock_guard guard(m_script.mutex);
        m_script.replies.push_back(KvVariant(Hex(hex)));
    }
    // Counts by the start of the entry: "Send" matches each connection's sends, "Send 41:" only
    // those of connection 41.
    std::size_t Count(std::string_view head) { return CountStarting(m_script.Calls(), head); }

    // Has to stay ahead of m_script: members are initialized in the order of declaration, and the
    // script is looked up in this library.
    kv::platform::DynamicLibrary m_library;
    FakeHartServerScript& m_script = LoadScript<FakeHartServerScript>(
        m_library, KV_FAKE_HARTSERVER_PATH, kFakeHartServerScriptEntry);
};

TEST_F(HartServerModeTest, CreatesItsThreeObjectsInOrder) {
    Select();
    const std::vector<std::string> expected = {kCreateChecker, kCreateThird, kCreateComm};
    // The whole log is compared, so an additional call fails the test as well as a wrong order.
    EXPECT_EQ(m_script.Calls(), expected);
    EXPECT_EQ(m_script.LiveObjects(), 3);
}

TEST_F(HartServerModeTest, ConnectByTagOpensTheConnectionWithTheFirstExchange) {
    Select();
    Reply(kCommand0Reply);
    const Outcome out = ConnectByTag("FT-101");
    EXPECT_EQ(out.error, 0);
    EXPECT_EQ(out.status, 0);
    const auto calls = m_script.Calls();
    // Entries 0 to 2 are the three creations, so the connection's own calls start at index 3. The
    // first connection has the number 40, and the check gets the reply unchanged.
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[3], "Open '' 'FT-101' 0");
    EXPECT_EQ(calls[4], "Send 40: 00 00");
    EXPECT_EQ(calls[5], std::string("Check: ") + kCommand0Reply);
}

TEST_F(HartServerModeTest, AnotherTagClosesAndReopens) {
    Select();
    Reply(kCommand0Reply);
    ASSERT_EQ(ConnectByTag("FT-101").error, 0);
    Reply(kCommand0Reply);
    ASSERT_EQ(ConnectByTag("LT-202").error, 0);
    const auto calls = m_script.Calls();
    const auto close = std::find(calls.begin(), calls.end(), "Close 40");
    ASSERT_NE(close, calls.end());
    // The close must not be the last entry, or the next line would read past the end of the log.
    ASSERT_NE(close + 1, calls.end());
    EXPECT_EQ(*(close + 1), "Open '' 'LT-202' 0");
    // The second connection is number 41, so this shows that its exchange did not go out on the
    // closed one.
    EXPECT_EQ(Count("Send 41:"), 1u);
}

TEST_F(HartServerModeTest, TwoZeroBytesAreABusyDevice) {
    Select();
    Reply("00 00 00 00");
    (void)Send(3);
    EXPECT_EQ(m_server->InternalBlock().m_Status, 1);
    // The response code is in the high byte: 0x2000 >> 8 is 0x20, code 32, which has the text
    // "Device busy".
    EXPECT_EQ(m_server->InternalBlock().m_RspWord, 0x2000);
}

TEST_F(HartServerModeTest, TwoZeroBytesGiveTheTableCommandResponseCode32) {
    BindingReset reset;
    Select();
    ASSERT_EQ(m_server->SetDeviceType(0, 1, 0, 0), S_OK);
    std::uint8_t mfg = 0;
    ASSERT_EQ(m_server->SetParamAddress("MfgID", &mfg, sizeof mfg), S_OK);
    Reply("00 00");
    CmdCtrlBlock block(1, 0);
    // A busy device does not fail the call itself; it shows only in the block's response word.
    ASSERT_EQ(Run([&] { return m_server->HartCmd(0, &block); }), S_OK);
    EXPECT_EQ(block.m_RspWord & 0xFFFF, 0x2000);
    EXPECT_EQ(mfg, 0);
}

// The reply's count 0x0E covers the 14 bytes after it: two status bytes and twelve of identity. In
// the identity FE is followed by the manufacturer 60, and the closing 00 00 2A is the device ID
// 42.
TEST_F(HartServerModeTest, TableCommandFillsItsVariables) {
    BindingReset reset;
    Select();
    ASSERT_EQ(m_server->SetDeviceType(0, 1, 0, 0), S_OK);
    std::uint8_t mfg = 0;
    std::int32_t id = 0;
    ASSERT_EQ(m_server->SetParamAddress("MfgID", &mfg, sizeof mfg), S_OK);
    ASSERT_EQ(m_server->SetParamAddress("DeviceID", &id, sizeof id), S_OK);
    Reply(kCommand0Reply);
    CmdCtrlBlock block(1, 0);
    ASSERT_EQ(Run([&] { return m_server->HartCmd(0, &block); }), S_OK);
    EXPECT_EQ(block.m_Status, 1);
    EXPECT_EQ(mfg, 0x60);
    EXPECT_EQ(id, 0x2A);
}

struct Failure {
    const char* name;
    // Points at the script's result for one call, so that a row can choose which call fails.
    HRESULT FakeHartServerScript::*failing;  // nullptr: the reply is the case's value
    KvVariant reply;
    std::int16_t error;
};

// A failed call or a reply that is no byte array gives -13. A byte array of unusable length gives
// -4: 513 bytes are too many, and a single byte cannot hold both command and count.
const std::vector<Failure> kFailures = {
    {"OpenRefused", &FakeHartServerScript::open, {}, -13},
    {"SendFailed", &FakeHartServerScript::send, {}, -13},
    {"CheckFailed", &FakeHartServerScript::check, KvVariant(Hex("03 02 00 00")), -13},
    {"NoByteArray", nullptr, KvVariant(std::int32_t{5}), -13},
    {"LongerThanTheBuffer", nullptr, KvVariant(std::vector<std::uint8_t>(513, 0x03)), -4},
    {"OneByte", nullptr, KvVariant(Hex("03")), -4},
};

class HartServerFailureTest : public HartServerModeTest,
                              public ::testing::WithParamInterface<Failure> {};

TEST_P(HartServerFailureTest, EndsAfterOneTry) {
    const Failure& c = GetParam();
    Select();
    {
        std::lock_guard guard(m_script.mutex);
        if (c.failing != nullptr) {
            // Set only after Select, so the objects exist and the failure falls into the exchange.
            m_script.*c.failing = E_FAIL;
        }
        m_script.replies.push_back(c.reply);
    }
    // With retries allowed, a single try shows that this mode does not repeat, not that the limit
    // was zero.
    ASSERT_EQ(m_server->SetRetryCount(3), S_OK);
    EXPECT_EQ(Send(3).error, c.error);
    // Counts the step at which the case fails: a refused open is looked for among the opens, the
    // other cases among the sends.
    const std::size_t tries =
        c.failing == &FakeHartServerScript::open ? Count("Open") : Count("Send");
    EXPECT_EQ(tries, 1u);
}

INSTANTIATE_TEST_SUITE_P(HartServer, HartServerFailureTest, ::testing::ValuesIn(kFailures),
                         CaseName);

TEST_F(HartServerModeTest, WithoutObjectsTheRequestEndsWithComError) {
    m_server->HartServer().SetProviderName(kHartServerDefaultProvider);  // not installed
    // Select would wait forever here, as no objects come into being.
    ASSERT_EQ(Run([&] { return m_server->SetHARTServerMode(1); }), S_OK);
    ASSERT_EQ(m_server->SetRetryCount(3), S_OK);
    EXPECT_EQ(Send(3).error, -13);
    EXPECT_FALSE(m_server->HartServer().IsCreated());
}

TEST_F(HartServerModeTest, RefusedCreationsAreRetriedAtTheLongSpacing) {
    {
        std::lock_guard guard(m_script.mutex);
        // The refused class is the last of the three, so each attempt first creates the checker,
        // and counting its entries counts the attempts.
        m_script.refusedClasses.insert(kHartServerCommClass);
    }
    ASSERT_EQ(Run([&] { return m_server->SetHARTServerMode(1); }), S_OK);
    const auto start = m_clock.Now();
    while (m_clock.Now() - start < milliseconds{2000}) {
        m_clock.Advance(milliseconds{10});
        // Lets the IO thread take each step's passes before the next.
        std::this_thread::sleep_for(milliseconds{1});
    }
    // Once at the switch and then at most once every 900 ms.
    EXPECT_LE(Count(kCreateChecker), 4u);
    // Attempts 900 ms apart fit about three times into 2000 ms, at 0, 900 and 1800; the bounds
    // leave one to either side. No object may be left over from an attempt that failed at its last
    // creation.
    EXPECT_GE(Count(kCreateChecker), 2u);
    EXPECT_EQ(m_script.LiveObjects(), 0);
}

TEST_F(HartServerModeTest, LeavingTheModeCleansUp) {
    Select();
    Reply(kCommand0Reply);
    ASSERT_EQ(ConnectByTag("FT-101").error, 0);
    ASSERT_EQ(Run([&] { return m_server->SetHARTServerMode(0); }), S_OK);
    EXPECT_EQ(m_script.Calls().back(), "Close 40");
    EXPECT_EQ(m_script.LiveObjects(), 0);
}

TEST_F(HartServerModeTest, MuxLeavesTheMode) {
    Select();
    // Choosing the multiplexer is enough to release the objects, without a call that switches the
    // mode off.
    ASSERT_EQ(Run([&] { return m_server->Mux(1); }), S_OK);
    EXPECT_EQ(m_script.LiveObjects(), 0);
}

// The switch has to clean up although the caller has already paused the loop, and must not undo
// that pause: resuming stays with the caller.
TEST_F(HartServerModeTest, LeavingTheModeKeepsALoopParkedByTheCallerParked) {
    Select();
    ASSERT_TRUE(Run([&] { return m_server->PauseIoThread(); }));
    ASSERT_EQ(Run([&] { return m_server->SetHARTServerMode(0); }), S_OK);
    EXPECT_TRUE(m_server->IsPauseRequested());
    EXPECT_EQ(m_script.LiveObjects(), 0);
    ASSERT_TRUE(Run([&] { return m_server->ResumeIoThread(CKVHartIO::kResumeLimitMs); }));
}

TEST_F(HartServerModeTest, FinalReleaseReleasesTheObjects) {
    Select();
    // The release runs on its own thread so that this one can move the fake clock meanwhile. The
    // objects are counted only once it has finished.
    auto release = std::async(std::launch::async, [this] { m_server.Reset(); });
    ASSERT_TRUE(AdvanceUntilReady(m_clock, release, milliseconds{20}, std::chrono::seconds{20}));
    EXPECT_EQ(m_script.LiveObjects(), 0);
}

}  // namespace
}  // namespace kv::hartio::test
