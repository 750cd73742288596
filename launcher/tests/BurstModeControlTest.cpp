/*
 * Checks the burst mode choices against a real HART server object that talks to a simulated device
 * over a simulated serial line. The fixture replaces the device's commands 108 and 109 with
 * handlers that record each write, so a test can compare what BurstModeControl returned with what
 * reached the device. Requests run from the control through the server and the serial simulator to
 * those handlers, which work on the simulator's thread. The settings object is shared between test
 * and control, and the tests change the user level and multiplexer flag through it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "ScratchFolders.h"
#include "connections/MuxParameters.h"
#include "core/BurstModeControl.h"
#include "core/DeviceListGuards.h"
#include "core/DeviceList.h"
#include "core/HartLine.h"
#include "core/LauncherParameters.h"
#include "core/LauncherSettings.h"
#include "core/LauncherTexts.h"
#include "kv/hartio/KvHartIO.h"
#include "kv/hartsim/ByteReader.h"
#include "kv/hartsim/DeviceState.h"
#include "kv/hartsim/LineSimulator.h"
#include "kv/hartsim/SerialSimulator.h"
#include "kv/hartsim/SimDevice.h"
#include "kv/platform/Notifier.h"

namespace kv::launcher {
namespace {

using kv::hartsim::ByteReader;
using kv::hartsim::CommandRequest;
using kv::hartsim::CommandResult;
using kv::hartsim::SimDevice;

TEST(BurstChoiceTest, ChoicesAndCommands) {
    struct Case {
        int mode;
        int choice;
    };
    // The element type is deduced from the first entry alone, so only that one has to name Case.
    // Modes 0 and 48 have no choice of their own and fall to 0.
    for (const Case c : {Case{1, 1}, {2, 2}, {3, 3}, {9, 4}, {33, 5}, {0, 0}, {48, 0}}) {
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(BurstChoiceForMode(c.mode), c.choice);
    }
    // Choice 0 still yields a command number, 1, while kNoBurstChoice and the out-of-range 6 yield
    // none.
    EXPECT_EQ(BurstCommandForChoice(0), 1);
    EXPECT_EQ(BurstCommandForChoice(4), 9);
    EXPECT_EQ(BurstCommandForChoice(5), 33);
    EXPECT_EQ(BurstCommandForChoice(kNoBurstChoice), std::nullopt);
    EXPECT_EQ(BurstCommandForChoice(6), std::nullopt);
}

// One simulated device on a modem line, with the burst writes it answers recorded in order.
class BurstModeControlTest : public ::testing::Test {
protected:
    static constexpr int kPort = 9;
    static constexpr std::uint32_t kDeviceId = 0x0A0B0C;

    void SetUp() override {
        kv::hartsim::DeviceState state = kv::hartsim::DefaultDevice(0);
        state.coldStart = false;
        state.deviceId = kDeviceId;
        m_line.AddDevice(state);
        m_line.EditDevice(0, [this](SimDevice& device) {
            // Command 108 only notes the number; the device's burst state stays as it is until 109
            // arrives. The reply echoes the byte received.
            device.SetCommand(108, [this](SimDevice&, const CommandRequest& request) {
                ByteReader in(request.data);
                const std::uint8_t command = in.U8();
                Record(108, command);
                m_pendingCommand = command;
                return CommandResult{0, {command}};
            });
            device.SetCommand(109, [this](SimDevice& sim, const CommandRequest& request) {
                ByteReader in(request.data);
                const std::uint8_t mode = in.U8();
                Record(109, mode);
                // Mode 1 after a 108 with 3 sets burstCommand to 3, and mode 0 clears it. The
                // optional is spelled out because a plain byte and std::nullopt have no common
                // type.
                sim.State().burstCommand =
                    mode != 0 ? std::optional<std::uint8_t>(m_pendingCommand) : std::nullopt;
                return CommandResult{0, {mode}};
            });
        });
        // The simulator has to run and port 9 has to be mapped to its path before the server opens
        // that port below.
        m_serial = std::make_unique<kv::hartsim::SerialSimulator>(m_line,
                                                                  kv::hartsim::SerialOptions{});
        m_serial->Start();
        ASSERT_TRUE(m_folders.MapPort(kPort, m_serial->Path()));
        m_server = StartHartServer([] { return kv::hartio::CreateHartIO(); }, m_own, m_bound);
        ASSERT_EQ(m_server->OpenComPort(kPort, 1200), S_OK);
    }

    void TearDown() override {
        // The server reference goes first, so the line is still being served while the server lets
        // go of it.
        m_server.Reset();
        m_serial->Stop();
    }

    void Record(int command, int value) {
        std::lock_guard lock(m_mutex);
        m_writes.push_back({command, value});
    }
    // The writes the device took, a write repeated at once counted once: the server sends a
    // request again when a burst frame hides the reply, and the device takes it again.
    std::vector<std::pair<int, int>> Writes() {
        std::lock_guard lock(m_mutex);
        std::vector<std::pair<int, int>> writes = m_writes;
        // std::unique drops neighbouring equals only: {108,3}, {108,3}, {109,1} becomes {108,3},
        // {109,1}, while a write that comes back after a different one is kept.
        writes.erase(std::unique(writes.begin(), writes.end()), writes.end());
        return writes;
    }
    std::optional<std::uint8_t> SimBurstCommand() {
        std::optional<std::uint8_t> command;
        // The value is copied out inside the callback, so no reference to the device's state is
        // kept after it.
        m_line.EditDevice(0, [&command](SimDevice& d) { command = d.State().burstCommand; });
        return command;
    }

    test::ScratchFolders m_folders;
    // Declared before m_serial, which is built on it, and so destroyed after it.
    kv::hartsim::LineSimulator m_line;
    std::unique_ptr<kv::hartsim::SerialSimulator> m_serial;
    LauncherParameters m_own;
    kv::devframework::MuxParameters m_bound;
    KvComPtr<IKVHartIO> m_server;
    LauncherSettings m_settings;
    std::mutex m_mutex;  // guards m_writes, which the simulator's thread fills
    std::vector<std::pair<int, int>> m_writes;
    std::uint8_t m_pendingCommand = 0;  // the simulator's thread only
};

TEST_F(BurstModeControlTest, ChoiceStartsAndOffStopsBurstingOnTheDevice) {
    kv::platform::ScriptedNotifier notifier;
    BurstModeControl control(*m_server, m_settings, m_bound, m_own);
    const RowAddress address{0, 0, 0, 0};

    const BurstPreselection pre = control.Preselect(address, kDeviceId);
    EXPECT_EQ(pre.choice, static_cast<int>(BurstChoice::Off));
    EXPECT_EQ(pre.commandRevision, m_own.CmdRev);
    EXPECT_GE(pre.commandRevision, 5);

    // Starting takes two writes in this order: 108 names the command, then 109 with 1 starts it.
    // The other way round, the simulated device would burst with the number left from before.
    control.Apply(address, static_cast<int>(BurstChoice::Cmd3));
    EXPECT_EQ(Writes(), (std::vector<std::pair<int, int>>{{108, 3}, {109, 1}}));
    EXPECT_EQ(SimBurstCommand(), std::optional<std::uint8_t>(3));

    // Stopping takes one more write, 109 with 0; no new 108 goes out.
    control.Apply(address, static_cast<int>(BurstChoice::Off));
    EXPECT_EQ(Writes(), (std::vector<std::pair<int, int>>{{108, 3}, {109, 1}, {109, 0}}));
    EXPECT_EQ(SimBurstCommand(), std::nullopt);

    // kNoBurstChoice is accepted silently: the count stays at three and no box is shown.
    control.Apply(address, kNoBurstChoice);
    EXPECT_EQ(Writes().size(), 3u);
    EXPECT_TRUE(notifier.Boxes().empty());
}

// The menu greys Burst Mode Control for level 0; the handler behind it refuses as well: nothing
// reaches the device, not even the identify, and the user is told.
TEST_F(BurstModeControlTest, ALevel0UserIsRefusedWhereTheCommandIsSent) {
    kv::platform::ScriptedNotifier notifier;
    BurstModeControl control(*m_server, m_settings, m_bound, m_own);
    const RowAddress address{0, 0, 0, 0};
    // Set after the control was built, and raised to 1 further down on the same object, so Apply
    // has to look the level up in the shared settings on each call.
    m_settings.userLevel = 0;
    for (const BurstChoice choice : {BurstChoice::Cmd3, BurstChoice::Off}) {
        SCOPED_TRACE(static_cast<int>(choice));
        EXPECT_FALSE(control.Apply(address, static_cast<int>(choice)));
    }
    EXPECT_TRUE(Writes().empty());
    EXPECT_EQ(SimBurstCommand(), std::nullopt);
    // One box for each refused choice. The assertion stops the test before Boxes()[0] could be
    // read from an empty list.
    ASSERT_EQ(notifier.Boxes().size(), 2u);
    EXPECT_EQ(notifier.Boxes()[0].text, kLevelRefusedText);
    m_settings.userLevel = 1;
    EXPECT_TRUE(control.Apply(address, static_cast<int>(BurstChoice::Cmd3)));
    // The list holds this call's two writes and nothing before them, so the refused calls left no
    // trace on the device.
    EXPECT_EQ(Writes(), (std::vector<std::pair<int, int>>{{108, 3}, {109, 1}}));
}

TEST_F(BurstModeControlTest, ADeviceBurstingCommand3PreselectsCmd3) {
    kv::platform::ScriptedNotifier notifier;
    // Bursting is switched on in the device's state directly, without commands 108 and 109.
    m_line.EditDevice(0, [](SimDevice& d) { d.State().burstCommand = 3; });
    // The server has seen a burst frame of the device once it names a burst command.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds{20};
    std::int32_t mode = 0;
    // The first burst frame arrives at an unknown moment, so the server is polled for up to 20
    // seconds. On a timeout mode is still 0 and the assertion after the loop fails.
    while (mode == 0 && std::chrono::steady_clock::now() < end) {
        ASSERT_EQ(m_server->IsBurstMode(&mode), S_OK);
        std::this_thread::sleep_for(std::chrono::milliseconds{5});
    }
    ASSERT_EQ(mode, 3);
    BurstModeControl control(*m_server, m_settings, m_bound, m_own);
    const BurstPreselection pre = control.Preselect(RowAddress{0, 0, 0, 0}, kDeviceId);
    EXPECT_EQ(pre.choice, static_cast<int>(BurstChoice::Cmd3));
    EXPECT_TRUE(m_settings.burstSeen);
}

TEST_F(BurstModeControlTest, MultiplexerLineIsRefusedBeforeTheDialog) {
    kv::platform::ScriptedNotifier notifier;
    m_settings.muxOn = true;
    BurstModeControl control(*m_server, m_settings, m_bound, m_own);
    const BurstPreselection pre = control.Preselect(RowAddress{0, 0, 0, 0}, kDeviceId);
    // This is the value that Apply ignores without a write, as the first fixture test shows, so a
    // caller can pass it on without harm to the device.
    EXPECT_EQ(pre.choice, kNoBurstChoice);
    ASSERT_EQ(notifier.Boxes().size(), 1u);
    EXPECT_EQ(notifier.Boxes()[0].text, std::string(LauncherText(text::kNoBurstOnMux)));
}

}  // namespace
}  // namespace kv::launcher
