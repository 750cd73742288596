/*
 * Tests ServerControllerDevice against a recording server and a store of bound variables, together
 * with the free helpers that read and write those variables. The fixture wires the program's hooks
 * to its own members, so a test can change a member and see the device follow, or call the device
 * and look at what was recorded. No real device or real waiting is involved.
 */
#include "controller/ControllerDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "ControllerTestDevice.h"
#include "RecordingHartServer.h"
#include "kv/platform/KvComPtr.h"

namespace kv::appkit::controller_device_test {

using controller_test::kControllerTestParameters;
using kv::launcher::test::RecordingHartServer;

// `device` is declared after the members it refers to, so it is built last and destroyed first.
// Keep that order when adding members.
class ControllerDeviceTest : public ::testing::Test {
protected:
    KvComPtr<RecordingHartServer> server = KvComPtr<RecordingHartServer>::Adopt(new RecordingHartServer());
    BoundParameterStore store{kControllerTestParameters};
    std::vector<int> converted;
    bool offline = false;
    float gain = 0;
    ServerControllerDevice device{*server,
                                  store,
                                  {&gain, nullptr, nullptr, nullptr, nullptr},
                                  {[this](int command) { converted.push_back(command); },
                                   [this] { return offline; }, kNotTakenText, "Level"}};
    static constexpr char kNotTakenText[] = "The transmitter did not carry out these commands:";
};

TEST_F(ControllerDeviceTest, SendsByNumberAndCallsTheProgramsHooks) {
    server->AnswerCommands(true);
    device.Convert(185);
    EXPECT_TRUE(device.Send(185, nullptr));
    // Exactly one call is expected, which also shows that Convert reached only the program's hook
    // and not the server.
    EXPECT_EQ(server->CallTexts(), std::vector<std::string>{"HartCmd(185)"});
    EXPECT_EQ(converted, std::vector<int>{185});
    EXPECT_FALSE(device.Offline());
    // The hook is asked on each call, so the change shows without building a new device.
    offline = true;
    EXPECT_TRUE(device.Offline());
    EXPECT_EQ(device.Display().pidGainP, &gain);
}

TEST_F(ControllerDeviceTest, ANegativeResultThrowsWithTheCommand) {
    server->QueueResult("HartCmd", E_FAIL);
    try {
        (void)device.Send(191, nullptr);
        FAIL() << "no exception";
    } catch (const KvComError& error) {
        EXPECT_EQ(error.Error(), E_FAIL);
        // rfind with position 0 can match only at the start, which makes this a prefix test; the
        // text after the prefix is left open.
        EXPECT_EQ(std::string(error.what()).rfind("HartCmd(191): ", 0), 0U);
    }
}

// The reply's outcome says whether the device took the command; the check given keeps a command
// not taken for the program's box, named by the number sent.
TEST_F(ControllerDeviceTest, TheReplySaysWhetherTheCommandWasTaken) {
    struct Case {
        const char* name;
        int status;  // the block's status after the call; -1: the server leaves the block
        bool taken;
    };
    const Case cases[] = {
        {"answered", 1, true},
        {"no reply", 2, false},
        {"never reached", -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty function stands for the server that leaves the block alone. The lambda refers
        // to `c`, so it is replaced in each round.
        server->SetDevice(c.status >= 0 ? std::function<int(int)>([&c](int) { return c.status; })
                                        : std::function<int(int)>());
        server->AnswerCommands(false);
        // A new check for each case keeps failures of an earlier case out of the list.
        CommandCheck check = device.NotTakenCheck();
        EXPECT_EQ(device.Send(191, &check), c.taken);
        EXPECT_EQ(device.Send(191, nullptr), c.taken);  // without a check: only the outcome
        // Two sends failed but 191 is listed once, since the second send had no check to record it
        // in.
        EXPECT_EQ(check.FailedCommands(), c.taken ? std::vector<int>{} : std::vector<int>{191});
        if (!c.taken) {
            EXPECT_EQ(check.FailureText().rfind(std::string(kNotTakenText) + "\r\n191: ", 0), 0U)
                << check.FailureText();
        }
    }
}

TEST_F(ControllerDeviceTest, PausesRunOnThePlatformClock) {
    kv::platform::FakeTimeSource clock;
    kv::platform::ScopedTimeSource installed(clock);
    const auto start = clock.Now();
    // Pause blocks until the fake clock moves, so it needs its own thread.
    std::thread pausing([this] { device.Pause(std::chrono::milliseconds{4000}); });
    // The clock may advance only once the pause is waiting. Advanced earlier, the pause would
    // start from the later time and join() would never return.
    ASSERT_TRUE(clock.WaitForWaiters(1));
    clock.Advance(std::chrono::milliseconds{4000});
    pausing.join();
    EXPECT_EQ(clock.Now() - start, std::chrono::milliseconds{4000});
}

TEST_F(ControllerDeviceTest, BoundValuesByNameAndWidth) {
    SetBoundInt16(store, "Beta", -9);
    EXPECT_EQ(BoundInt16(store, "Beta"), -9);
    // 0x12345 needs 17 bits; dropping the top one leaves 0x2345.
    SetBoundInt16(store, "Td", 0x12345);  // low 16 bits
    EXPECT_EQ(BoundInt16(store, "Td"), 0x2345);
    SetBoundByte(store, "Mode", 5);
    EXPECT_EQ(BoundByte(store, "Mode"), 5);
    SetBoundFloat(store, "SP", 12.5F);
    EXPECT_EQ(BoundFloat(store, "SP"), 12.5F);
    SetBoundFloat(store, "NotBound", 1.0F);  // ignored
    // A float needs four bytes and Mode holds one, so writing it would overrun the variable; the 5
    // stored before must remain.
    SetBoundFloat(store, "Mode", 1.0F);      // too narrow: ignored
    EXPECT_EQ(BoundByte(store, "Mode"), 5);
    EXPECT_EQ(BoundFloat(store, "NotBound"), 0.0F);
}

// Leading blanks and a plus sign are accepted and text after the number is ignored. Without a
// number the result is 0, as it is for 1e999, which exceeds the range of a double.
TEST_F(ControllerDeviceTest, LeadingNumberOfAnEdit) {
    const std::pair<const char*, double> cases[] = {
        {"12.5", 12.5}, {" 7", 7.0}, {"+3.5x", 3.5}, {"-2", -2.0}, {"", 0.0}, {"abc", 0.0},
        {"1e999", 0.0}};
    for (const auto& [text, value] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(LeadingNumber(text), value);
    }
}

TEST_F(ControllerDeviceTest, IdentityFromTheBoundVariables) {
    // Seven bytes are the six characters and the terminating zero.
    std::memcpy(store.Address("Tag"), "LT-101", 7);
    std::memcpy(store.Address("Descriptor"), "TANK 4", 7);
    // The last byte counts years from 1900, so 109 is 2009. Only the year is checked below, which
    // leaves the date format open.
    const std::uint8_t date[3] = {5, 1, 109};
    std::memcpy(store.Address("Date"), date, 3);
    // Above 2147483647, so reading the number as signed would show it negative.
    const std::uint32_t assembly = 4000000000U;
    std::memcpy(store.Address("AssyNumber"), &assembly, 4);
    const ControllerIdentity identity = ReadControllerIdentity(store);
    EXPECT_EQ(identity.tag, "LT-101");
    EXPECT_EQ(identity.descriptor, "TANK 4");
    EXPECT_EQ(identity.message, "");
    EXPECT_EQ(identity.assembly, "4000000000");
    EXPECT_NE(identity.date.find("2009"), std::string::npos);
}

}  // namespace kv::appkit::controller_device_test
