/*
 * Drives server objects through their public calls and checks the state they expose. Tables of
 * named cases feed the parameterized suites: a lambda in the case reads a value or changes the
 * server, and the test body compares the outcome with the expected one. Tests that involve timers
 * or the IO thread install a fake clock first, so time-outs of several seconds pass when the test
 * advances that clock and not in real time. Blocking calls such as pausing or the last release run
 * in std::async, because the test thread has to keep the clock moving while they wait.
 */
#include "server/CKVHartIO.h"

#include <gtest/gtest.h>

#include "CaseNames.h"

#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <utility>
#include <vector>

#include "ClockHelpers.h"
#include "ServerFixture.h"
#include "kv/platform/KvVariant.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/TestClocks.h"
#include "line/CHartMasterTimer.h"

namespace kv::hartio::test {
namespace {

using kv::hartio::test::PrintTo;

using std::chrono::milliseconds;

// The int64 return type lets flags, integers and duration counts share one table. The name becomes
// the suffix of the generated test, so it must be unique within the table and consist of letters,
// digits or underscores.
struct DefaultCase {
    const char* name;
    std::function<std::int64_t(CKVHartIO&)> read;
    std::int64_t expected;
};

const std::vector<DefaultCase> kDefaults = {
    {"ComPort", [](CKVHartIO& s) { return s.Link().comPort; }, 1},
    {"BaudRate", [](CKVHartIO& s) { return s.Link().baudRate; }, 1200},
    {"HartFraming", [](CKVHartIO& s) { return s.Link().hartFraming; }, 1},
    {"ReadSize", [](CKVHartIO& s) { return s.Link().readSize; }, 256},
    {"ResponseTimeOut", [](CKVHartIO& s) { return s.Link().responseTimeOutMs; }, 450},
    {"RetryCount",
     [](CKVHartIO& s) {
         // Starts at a value other than the expected 3, so a getter that writes nothing fails the
         // case.
         int count = 0;
         s.GetRetryCount(&count);
         return count;
     },
     3},
    {"SlaveTimeOut", [](CKVHartIO& s) { return s.Link().slaveTimeOut.count(); }, 9975},
    {"FdmRsp21Delay", [](CKVHartIO& s) { return s.Link().fdmRsp21Delay.count(); }, 4000},
    {"YieldOff", [](CKVHartIO& s) { return s.Link().yieldControl; }, 0},
    {"CarrierCheckOn", [](CKVHartIO& s) { return s.Link().carrierCheck; }, 1},
    {"SecondaryMaster", [](CKVHartIO& s) { return s.Addressing().primaryMaster; }, 0},
    {"PollingAddress", [](CKVHartIO& s) { return s.Addressing().pollingAddress; }, 0},
    {"MuxOff", [](CKVHartIO& s) { return s.Addressing().mux; }, 0},
    {"MuxCommandOff", [](CKVHartIO& s) { return s.Addressing().muxCommand; }, 0},
    {"MuxType",
     [](CKVHartIO& s) {
         // Starts at -1 because the expected type is 0; a variable set to 0 would pass even if the
         // getter left it alone.
         int type = -1;
         s.GetMuxType(&type);
         return type;
     },
     0},
    {"PassThroughOff", [](CKVHartIO& s) { return s.Addressing().passThrough; }, 0},
    {"AdapterMaster", [](CKVHartIO& s) { return s.Addressing().adapterMaster; }, 1},
    {"AdapterPassThrough", [](CKVHartIO& s) { return s.Addressing().adapterPassThrough; }, 1},
    {"DeviceLevel", [](CKVHartIO& s) { return s.Addressing().deviceLevel; }, 0},
    {"BroadcastSwitchOff", [](CKVHartIO& s) { return s.Addressing().broadcastSwitch; }, 0},
    {"BroadcastListLength", [](CKVHartIO& s) { return s.Addressing().broadcastListLength; }, 2},
    {"UniversalRevision", [](CKVHartIO& s) { return s.UniversalRevision(); }, 5},
    {"DeviceType", [](CKVHartIO& s) { return s.SelectedDeviceType(); }, -1},
    {"DeviceVersion", [](CKVHartIO& s) { return s.SelectedDeviceVersion(); }, -1},
    {"NoMessageWindow", [](CKVHartIO& s) { return static_cast<std::int64_t>(s.MessageWindow()); },
     0},
    {"InternalBlockWaits", [](CKVHartIO& s) { return s.InternalBlock().m_Wait; }, 1},
    {"InternalBlockShowsErrors", [](CKVHartIO& s) { return s.InternalBlock().m_ShowErrors; }, 1},
    {"InternalBlockCarriesRawFrames", [](CKVHartIO& s) { return s.InternalBlock().m_InUse; }, 1},
    {"EventLogOff", [](CKVHartIO& s) { return s.IsEventLogOn(); }, 0},
    {"NoIoThread", [](CKVHartIO& s) { return s.IsIoThreadRunning(); }, 0},
    {"NoMasterTimer", [](CKVHartIO& s) { return s.MasterTimer() != nullptr; }, 0},
};

class DefaultsTest : public ::testing::TestWithParam<DefaultCase> {};

// A new server is built for each case, so no reader can see state left by another one.
TEST_P(DefaultsTest, AfterConstruction) {
    auto server = MakeServer();
    EXPECT_EQ(GetParam().read(*server), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Server, DefaultsTest, ::testing::ValuesIn(kDefaults),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ServerAddresses, UniqueAddressesStartZero) {
    auto server = MakeServer();
    EXPECT_EQ(server->Addressing().deviceAddress, UniqueAddress{});
    EXPECT_EQ(server->Addressing().muxAddress, UniqueAddress{});
    EXPECT_EQ(server->Addressing().adapterAddress, UniqueAddress{});
}

// Asks the server about commands 0 to 255 and returns the marked ones in ascending order. The
// result byte is preset to 0xEE, which is neither answer, so a call that leaves it unwritten is
// reported as a failure. ADD_FAILURE does not stop the loop, and the cast to int makes the byte
// print as a number instead of a character.
std::vector<int> MarkedCommands(IKVHartIO& server) {
    std::vector<int> marked;
    for (int command = 0; command < 256; ++command) {
        std::uint8_t result = 0xEE;
        server.IsBroadcastCmd(command, &result);
        if (result == 1) {
            marked.push_back(command);
        } else if (result != 0) {
            ADD_FAILURE() << "IsBroadcastCmd gave " << int(result);
        }
    }
    return marked;
}

// The marked list must be in ascending order, because it is compared element by element with what
// MarkedCommands collects.
struct BroadcastCase {
    const char* name;
    std::function<void(IKVHartIO&)> change;
    std::vector<int> marked;
};

std::vector<int> AllCommands() {
    std::vector<int> all(256);
    for (int i = 0; i < 256; ++i) {
        all[i] = i;
    }
    return all;
}

// Commands 11 and 21 stay marked in all of these cases; a change can add marks but not remove
// those two. EnableBroadcastforAllCmd works on the low 16 bits of its argument: 0x10001 becomes 1
// and marks everything, while -1 becomes 0xFFFF, which does not count as a mark.
const std::vector<BroadcastCase> kBroadcasts = {
    {"Default", [](IKVHartIO&) {}, {11, 21}},
    {"EnableAllMinusOneMarksNone", [](IKVHartIO& s) { s.EnableBroadcastforAllCmd(-1); }, {11, 21}},
    {"EnableAllZero", [](IKVHartIO& s) { s.EnableBroadcastforAllCmd(0); }, {11, 21}},
    {"EnableAllOne", [](IKVHartIO& s) { s.EnableBroadcastforAllCmd(1); }, AllCommands()},
    {"EnableAllUsesLow16Bits", [](IKVHartIO& s) { s.EnableBroadcastforAllCmd(0x10001); },
     AllCommands()},
    {"ListAddsMarksAndIgnoresNumbersAbove255",
     [](IKVHartIO& s) {
         // Of the four entries, 300 lies beyond the last command number and 11 is marked already,
         // so just 3 and 12 are new.
         const std::uint16_t list[] = {3, 300, 12, 11};
         s.SetBroadcastCmdList(list, 4);
     },
     {3, 11, 12, 21}},
    {"ListCountIsCappedAt256",
     [](IKVHartIO& s) {
         std::vector<std::uint16_t> list(300, 7);
         s.SetBroadcastCmdList(list.data(), 300);
     },
     {7, 11, 21}},
    {"ListMarksStayAfterLaterList",
     [](IKVHartIO& s) {
         // The second list does not clear the first one's marks: 1 and 2 are both reported
         // afterwards, next to 11 and 21.
         const std::uint16_t first[] = {1};
         const std::uint16_t second[] = {2};
         s.SetBroadcastCmdList(first, 1);
         s.SetBroadcastCmdList(second, 1);
     },
     {1, 2, 11, 21}},
    {"SwitchIsNotConsulted", [](IKVHartIO& s) { s.SetBroadcastCmd(0); }, {11, 21}},
};

class BroadcastTest : public ::testing::TestWithParam<BroadcastCase> {};

TEST_P(BroadcastTest, MarksExactlyTheseCommands) {
    auto server = MakeServer();
    GetParam().change(*server);
    EXPECT_EQ(MarkedCommands(*server), GetParam().marked);
}

INSTANTIATE_TEST_SUITE_P(Server, BroadcastTest, ::testing::ValuesIn(kBroadcasts),
                         [](const auto& info) { return std::string(info.param.name); });

// Looks at the raw table behind IsBroadcastCmd. An unmarked entry holds 0x00FF rather than 0, and
// the query still answers 0 for it, since the value 1 is what counts as a mark. Passing -1 turns
// entry 0 into 0xFFFF but leaves entry 11 at 1. The table is held by reference, so the last two
// checks see it as it is after that call.
TEST(ServerBroadcast, DefaultMarksAre00FFExceptElevenAndTwentyOne) {
    auto server = MakeServer();
    const auto& marks = server->Addressing().broadcastMarks;
    for (int command = 0; command < 256; ++command) {
        SCOPED_TRACE(command);
        EXPECT_EQ(marks[command], command == 11 || command == 21 ? 1 : 0x00FF);
    }
    server->EnableBroadcastforAllCmd(-1);
    EXPECT_EQ(marks[0], 0xFFFF);
    EXPECT_EQ(marks[11], 1);
}

// All commands are marked first, so a number cut down to one byte would wrongly hit a mark: 300
// would become 44, 256 would become 0 and -1 would become 255. The call still succeeds and writes
// 0.
TEST(ServerBroadcast, CommandsOutsideTheMarksAreNotBroadcast) {
    auto server = MakeServer();
    server->EnableBroadcastforAllCmd(1);
    for (int command : {300, 256, -1}) {
        std::uint8_t result = 0xEE;
        EXPECT_EQ(server->IsBroadcastCmd(command, &result), S_OK);
        EXPECT_EQ(result, 0) << command;
    }
}

// A null list is an error only when the count says there is something to read; with a count of 0
// it is accepted.
TEST(ServerBroadcast, ListLengthFollowsTheCall) {
    auto server = MakeServer();
    const std::uint16_t list[] = {1, 2, 3};
    EXPECT_EQ(server->SetBroadcastCmdList(list, 3), S_OK);
    EXPECT_EQ(server->Addressing().broadcastListLength, 3);
    EXPECT_EQ(server->SetBroadcastCmdList(nullptr, 2), E_POINTER);
    EXPECT_EQ(server->SetBroadcastCmdList(nullptr, 0), S_OK);
}

const std::uint8_t kAddressA[5] = {0x11, 0x22, 0x33, 0x44, 0x55};

// The refusal is S_FALSE, which the SUCCEEDED macro treats as success, so callers have to compare
// with S_OK. The array has five bytes, so length 6 must be turned down before anything is copied.
TEST(ServerAddresses, LongAddressOfWrongLengthIsRefusedAndStoresNothing) {
    auto server = MakeServer();
    EXPECT_EQ(server->SetLongAddress(4, kAddressA), S_FALSE);
    EXPECT_EQ(server->SetLongAddress(6, kAddressA), S_FALSE);
    EXPECT_EQ(server->Addressing().deviceAddress, UniqueAddress{});
    EXPECT_EQ(server->Addressing().muxAddress, UniqueAddress{});
}

struct SlotCase {
    const char* name;
    bool mux;
    bool muxCommand;
    bool intoMuxSlot;
};

// The multiplexer slot is chosen when both flags are set; either flag alone leaves the address
// going to the device slot.
const std::vector<SlotCase> kSlots = {
    {"Direct", false, false, false},
    {"MuxCommandWithoutMux", false, true, false},
    {"BehindMux", true, false, false},
    {"ToMuxItself", true, true, true},
};

class LongAddressSlotTest : public ::testing::TestWithParam<SlotCase> {};

// Both slots are zero in a new server, so a slot equals the expected address only if this call
// wrote it. The two opposite checks therefore prove that exactly one slot was written.
TEST_P(LongAddressSlotTest, StoresIntoTheChosenSlot) {
    const SlotCase& c = GetParam();
    auto server = MakeServer();
    server->Mux(c.mux);
    server->MuxCommand(c.muxCommand);
    EXPECT_EQ(server->SetLongAddress(5, kAddressA), S_OK);
    const UniqueAddress expected{0x11, 0x22, 0x33, 0x44, 0x55};
    EXPECT_EQ(server->Addressing().muxAddress == expected, c.intoMuxSlot);
    EXPECT_EQ(server->Addressing().deviceAddress == expected, !c.intoMuxSlot);
}

INSTANTIATE_TEST_SUITE_P(Server, LongAddressSlotTest, ::testing::ValuesIn(kSlots),
                         [](const auto& info) { return std::string(info.param.name); });

// The gateway call overwrites sub-node and loop, here 1 and 2 with 3 and 7, but keeps node 9. Its
// long address goes to the multiplexer slot although neither Mux nor MuxCommand was called.
TEST(ServerAddresses, GatewayAddressSharesSubNodeAndLoop) {
    auto server = MakeServer();
    server->SetMuxAddress(9, 1, 2);
    EXPECT_EQ(server->SetWHGatewayAddress(3, 7, kAddressA), S_OK);
    std::uint8_t node = 0, subNode = 0, loop = 0;
    EXPECT_EQ(server->GetMuxAddress(&node, &subNode, &loop), S_OK);
    EXPECT_EQ(node, 9);
    EXPECT_EQ(subNode, 3);
    EXPECT_EQ(loop, 7);
    EXPECT_EQ(server->Addressing().muxAddress, (UniqueAddress{0x11, 0x22, 0x33, 0x44, 0x55}));
    EXPECT_EQ(server->SetWHGatewayAddress(1, 1, nullptr), E_POINTER);
    EXPECT_EQ(server->GetMuxAddress(&node, nullptr, &loop), E_POINTER);
}

// The setter takes values wider than a byte and the getter returns their low eight bits, so 0x3FF
// reads back as 0xFF.
TEST(ServerAddresses, MuxAddressReadsTheLowBytes) {
    auto server = MakeServer();
    server->SetMuxAddress(0x101, 0x202, 0x3FF);
    std::uint8_t node = 0, subNode = 0, loop = 0;
    server->GetMuxAddress(&node, &subNode, &loop);
    EXPECT_EQ(node, 0x01);
    EXPECT_EQ(subNode, 0x02);
    EXPECT_EQ(loop, 0xFF);
}

// No range check applies: the type is stored as passed, negative values included.
TEST(ServerAddresses, MuxTypeIsStoredAsGiven) {
    auto server = MakeServer();
    int type = 0;
    for (int value : {5, 0, 9, -1}) {
        EXPECT_EQ(server->SetMuxType(value), S_OK);
        EXPECT_EQ(server->GetMuxType(&type), S_OK);
        EXPECT_EQ(type, value);
    }
    EXPECT_EQ(server->GetMuxType(nullptr), E_POINTER);
}

// The order of the members matters. The clock is built before the scope that installs it and
// destroyed after it, so the installed time source never outlives its object. Servers made in a
// test body are gone before either.
class ServerWithClock : public ::testing::Test {
protected:
    kv::platform::FakeTimeSource m_clock;
    kv::platform::ScopedTimeSource m_scoped{m_clock};
};

using ServerMasterTimer = ServerWithClock;

// A change of master reaches a timer that already exists: rt1 goes from 3895 to 3135 on the same
// object. A change of the multiplexer flag instead replaces the timer with one of the other
// variant, so a pointer fetched earlier no longer refers to the server's current timer.
TEST_F(ServerMasterTimer, FollowsTheMultiplexerFlagAndTheMaster) {
    auto server = MakeServer();
    server->SetMaster(0);
    server->EnsureMasterTimer();
    auto direct = server->MasterTimer();
    ASSERT_TRUE(direct);
    EXPECT_EQ(direct->GetVariant(), CHartMasterTimer::Variant::Direct);
    EXPECT_EQ(direct->Inspect().rt1.count(), 3895);
    server->SetMaster(1);
    EXPECT_EQ(direct->Inspect().rt1.count(), 3135);

    // Going back to master 0 makes the next rt1 check meaningful: a new timer that took over the
    // server's master would show 3895, not 3135.
    server->SetMaster(0);
    server->Mux(1);
    auto mux = server->MasterTimer();
    ASSERT_TRUE(mux);
    EXPECT_EQ(mux->GetVariant(), CHartMasterTimer::Variant::Multiplexer);
    // The swapped-in timer starts with primary timing, whatever the master.
    EXPECT_EQ(mux->Inspect().rt1.count(), 3135);
    // Setting the flag to the value it already has keeps the same timer object, so its state is
    // not lost.
    server->Mux(1);
    EXPECT_EQ(server->MasterTimer(), mux);
    server->Mux(0);
    EXPECT_EQ(server->MasterTimer()->GetVariant(), CHartMasterTimer::Variant::Direct);
    server->DeleteMasterTimer();
    EXPECT_FALSE(server->MasterTimer());
}

// Without a timer, Mux just records the flag; EnsureMasterTimer reads it later to pick the
// variant.
TEST_F(ServerMasterTimer, MuxCreatesNoTimerWhereThereIsNone) {
    auto server = MakeServer();
    server->Mux(1);
    EXPECT_FALSE(server->MasterTimer());
    server->EnsureMasterTimer();
    EXPECT_EQ(server->MasterTimer()->GetVariant(), CHartMasterTimer::Variant::Multiplexer);
}

// A time-out set before the timer exists is used when it is created, and one set later is passed
// on to the live timer, where it shows at the next arming: 5000 first, then 7000 after another
// event 12. The delay of 2000 is set while the direct timer is in place and is picked up by the
// multiplexer timer that replaces it.
TEST_F(ServerMasterTimer, BusTimingsReachTheirVariant) {
    auto server = MakeServer();
    server->SetSlaveTimeOut(5000);
    server->EnsureMasterTimer();
    auto timer = server->MasterTimer();
    timer->OnEvent(1);
    timer->OnEvent(11);
    timer->OnEvent(12);
    EXPECT_EQ(timer->Inspect().lastArm.count(), 5000);
    server->SetSlaveTimeOut(7000);
    timer->OnEvent(12);
    EXPECT_EQ(timer->Inspect().lastArm.count(), 7000);

    server->SetFDMRsp21Delay(2000);
    server->Mux(1);
    auto mux = server->MasterTimer();
    mux->OnEvent(1);
    mux->OnEvent(11);
    mux->OnEvent(18);
    EXPECT_EQ(mux->Inspect().lastArm.count(), 2000);
    EXPECT_EQ(server->Link().fdmRsp21Delay.count(), 2000);
    EXPECT_EQ(server->Link().slaveTimeOut.count(), 7000);
}

// Linux lists one directory per thread of the process here. The tests compare counts taken before
// and after, since the process may have other threads of its own.
int ThreadCount() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/task")) {
        ++count;
    }
    return count;
}

using ServerLifecycle = ServerWithClock;

TEST_F(ServerLifecycle, InitializeStartsOneIoThreadHoweverOftenCalled) {
    auto server = MakeServer();
    const int before = ThreadCount();
    EXPECT_EQ(server->Initialize(), S_OK);
    EXPECT_EQ(server->Initialize(), S_OK);
    EXPECT_EQ(server->Initialize(), S_OK);
    EXPECT_EQ(ThreadCount(), before + 1);
}

// The count is read straight after Reset, so the last release has to wait for the thread's end
// before it returns. An exit code still at -1 shows that the exit function was not called on this
// normal path.
TEST_F(ServerLifecycle, FinalReleaseStopsTheIoThread) {
    auto server = MakeServer();
    int exitCode = -1;
    server->SetExitFunction([&exitCode](int code) { exitCode = code; });
    const int before = ThreadCount();
    server->Initialize();
    ASSERT_EQ(ThreadCount(), before + 1);
    server.Reset();
    EXPECT_EQ(ThreadCount(), before);
    EXPECT_EQ(exitCode, -1);
}

// Pausing and resuming both block until the loop answers, with limits measured on the fake clock,
// so they run on another thread while this one advances time. The request stays set for as long as
// the loop is parked and is cleared by the resume.
TEST_F(ServerLifecycle, PauseHandshakeParksAndResumesTheLoop) {
    auto server = MakeServer();
    server->Initialize();
    auto pause = std::async(std::launch::async, [&] { return server->PauseIoThread(); });
    // The IO thread acknowledges as soon as it runs; a busy machine may keep it waiting, so the
    // clock may go on up to short of the 5000 ms after which an unanswered pause is withdrawn.
    ASSERT_TRUE(AdvanceUntilReady(m_clock, pause, milliseconds{10}, milliseconds{4000}));
    EXPECT_TRUE(pause.get());
    EXPECT_TRUE(server->IsPauseRequested());
    auto resume = std::async(std::launch::async,
                             [&] { return server->ResumeIoThread(CKVHartIO::kResumeLimitMs); });
    ASSERT_TRUE(AdvanceUntilReady(m_clock, resume, milliseconds{10}, milliseconds{4000}));
    EXPECT_TRUE(resume.get());
    EXPECT_FALSE(server->IsPauseRequested());
}

// The elapsed time is taken inside the async task as soon as the call returns, so later clock
// steps cannot add to it. Steps of 50 ms land exactly on the limit after 100 steps, which allows
// the comparison for equality.
TEST_F(ServerLifecycle, UnacknowledgedPauseIsWithdrawnAfter5000ms) {
    auto server = MakeServer();  // no IO thread: nobody acknowledges
    const auto start = m_clock.Now();
    auto pause = std::async(std::launch::async, [&] {
        const bool paused = server->PauseIoThread();
        return std::make_pair(paused, m_clock.Now() - start);
    });
    ASSERT_TRUE(StepWithWaiter(m_clock, pause, milliseconds{50}, milliseconds{6000}));
    const auto [paused, waited] = pause.get();
    EXPECT_FALSE(paused);
    EXPECT_FALSE(server->IsPauseRequested());
    EXPECT_EQ(waited, milliseconds{5000});
}

// An IO thread that hangs in its line steps until the test lets it go.
class StuckServer : public CKVHartIO {
public:
    // The hung loop reports through the first promise that it has arrived, and the test ends the
    // hang through the second.
    std::promise<void> entered;
    std::promise<void> release;

private:
    // No port: the loop is let through to its line steps all the same.
    bool PrepareLinePass() override { return true; }
    // Blocks on the first call only. The flag is needed because a second set_value or get_future
    // on the same promise would throw std::future_error.
    void RunLineSteps() override {
        if (!m_once) {
            m_once = true;
            entered.set_value();
            release.get_future().wait();
        }
    }
    bool m_once = false;
};

struct StuckCase {
    const char* name;
    std::uintptr_t messageWindow;
    std::vector<std::string> boxes;
};

// The message box is expected only when a message window was set; the exit code is 1 in both
// cases.
const std::vector<StuckCase> kStuck = {
    {"WithMessageWindow", 7, {"Could not kill threads."}},
    {"WithoutMessageWindow", 0, {}},
};

class StuckReleaseTest : public ::testing::TestWithParam<StuckCase> {
protected:
    kv::platform::FakeTimeSource m_clock;
    kv::platform::ScopedTimeSource m_scoped{m_clock};
};

// The last Release waits for an IO thread that does not end. After 8000 ms on the fake clock it
// gives up and calls the exit function, which the test replaces so that the process lives on.
TEST_P(StuckReleaseTest, EndsTheProcessWithCode1After8000ms) {
    const StuckCase& c = GetParam();
    kv::platform::ScriptedNotifier notifier;
    auto server = KvComPtr<StuckServer>::Adopt(new StuckServer);
    server->SetMessageWindow(c.messageWindow, 0);
    int exitCode = -1;
    StuckServer* stuck = server.Get();
    // Besides recording the code, this lets the hung thread go; otherwise it would stay in its
    // line steps after the simulated exit.
    server->SetExitFunction([&exitCode, stuck](int code) {
        exitCode = code;
        stuck->release.set_value();
    });
    auto entered = server->entered.get_future();
    server->Initialize();
    // The loop reaches its line steps after its first command wait; the clock moves once the
    // new thread waits (on a loaded machine it may start later than the clock's steps).
    ASSERT_TRUE(m_clock.WaitForWaiters(1));
    ASSERT_TRUE(AdvanceUntilReady(m_clock, entered, milliseconds{5}, milliseconds{100}));

    // Detach takes the reference away from the smart pointer, so the blocking Release can run on
    // another thread and the pointer's destructor does not release a second time.
    StuckServer* raw = server.Detach();
    auto release = std::async(std::launch::async, [raw] { raw->Release(); });
    // The hung thread waits on a promise, not on the clock, so this waiter is the Release itself.
    // Advancing before it waits would let the 7999 ms pass before its limit had started to count.
    ASSERT_TRUE(m_clock.WaitForWaiters(1));
    m_clock.Advance(milliseconds{7999});
    // The 20 ms are real time, giving a Release that returns one millisecond too early the chance
    // to show itself.
    EXPECT_EQ(release.wait_for(milliseconds{20}), std::future_status::timeout);
    EXPECT_EQ(exitCode, -1);
    ASSERT_TRUE(AdvanceUntilReady(m_clock, release, milliseconds{1}, milliseconds{100}));

    EXPECT_EQ(exitCode, 1);
    const auto boxes = notifier.Boxes();
    // Must be an ASSERT, because the loop below indexes the expected texts with the same counter.
    ASSERT_EQ(boxes.size(), c.boxes.size());
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        EXPECT_EQ(boxes[i].text, c.boxes[i]);
        EXPECT_EQ(boxes[i].caption, "Error");
        EXPECT_EQ(boxes[i].owner, c.messageWindow);
    }
}

INSTANTIATE_TEST_SUITE_P(Server, StuckReleaseTest, ::testing::ValuesIn(kStuck),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ServerFactory, RefusesANullOut) {
    EXPECT_EQ(KvCreateHartIO(nullptr), E_POINTER);
}

// AddRef must report 2, which means the returned pointer owns a single reference. The explicit
// Release balances that AddRef and leaves the last reference to the smart pointer.
TEST(ServerFactory, ConvenienceHoldsOneReference) {
    auto server = CreateHartIO();
    ASSERT_TRUE(server);
    EXPECT_EQ(server->AddRef(), 2u);
    EXPECT_EQ(server->Release(), 1u);
}

// The arguments are preset to recognisable values so that any write would show. These methods
// return S_OK all the same, so a caller cannot tell from the result that no data came back.
TEST(ServerFrames, CommandOutAndInBufferMethodsWriteNothing) {
    auto server = MakeServer();
    std::int32_t length = 77;
    KvVariant buffer(std::int32_t{5});
    std::uint8_t bytes[2] = {9, 9};
    EXPECT_EQ(server->GetCommandOutBuffer(&length, &buffer), S_OK);
    EXPECT_EQ(server->GetCommandInBuffer(&length, &buffer), S_OK);
    EXPECT_EQ(server->GetCommandOutBufferC(&length, bytes), S_OK);
    EXPECT_EQ(server->GetCommandInBufferC(&length, bytes), S_OK);
    EXPECT_EQ(length, 77);
    EXPECT_EQ(buffer, KvVariant(std::int32_t{5}));
    EXPECT_EQ(bytes[0], 9);
}

}  // namespace
}  // namespace kv::hartio::test
