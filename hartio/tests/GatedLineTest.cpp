// The serial link on the fast clock that the simulated line gates, as the programs' line tests
// run it: the clock stands still while the line owes the master something, bytes that lie unread
// at the master's end among them. The IO thread sleeps through the characters of a reply whose
// rest it knows; that sleep must not wait for a clock the line holds until those bytes are taken.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "ScratchEnvironment.h"
#include "ServerFixture.h"
#include "SimLine.h"
#include "kv/hartio/SerialPortProblem.h"
#include "kv/hartsim/LineSimulator.h"
#include "kv/hartsim/SerialSimulator.h"
#include "kv/platform/GatedTimeSource.h"
#include "server/CKVHartIO.h"

namespace kv::hartio::test {
namespace {

// A stop the line holds is given up only after this much real time: far beyond what a loaded
// machine takes to serve a few exchanges, so an exchange that waits one out shows.
constexpr auto kGatedStopLimit = std::chrono::seconds{20};
constexpr double kGatedSpeedUp = 5.0;

class GatedLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        kv::hartsim::DeviceState device = kv::hartsim::DefaultDevice(0);
        device.coldStart = false;
        m_line.AddDevice(device);
        // Each character on the line in its own time, as the programs' line tests have it.
        kv::hartsim::SerialOptions paced;
        paced.pace = true;
        paced.baud = kSimBaud;
        m_serial = std::make_unique<kv::hartsim::SerialSimulator>(m_line, paced);
        m_serial->Start();
        ASSERT_TRUE(m_env.MapPort(kSimPort, m_serial->Path()));
        m_server = MakeServer();
        ASSERT_TRUE(m_server);
        m_server->Initialize();
        ASSERT_EQ(m_server->OpenComPort(kSimPort, kSimBaud), S_OK)
            << kv::hartio::SerialPortProblem(kSimPort);
        kv::hartsim::SerialSimulator* serial = m_serial.get();
        m_clock.SetGate([serial] { return serial->OwedUntil(); });
    }

    // The gate goes before the line it looks at; the server before the clock its thread reads.
    void TearDown() override {
        m_clock.SetGate({});
        m_server.Reset();
        if (m_serial) {
            m_serial->Stop();
        }
    }

    kv::platform::GatedTimeSource m_clock{kGatedSpeedUp, kGatedStopLimit};
    kv::platform::ScopedTimeSource m_scoped{m_clock};
    ScratchEnvironment m_env;
    kv::hartsim::LineSimulator m_line;
    std::unique_ptr<kv::hartsim::SerialSimulator> m_serial;
    KvComPtr<CKVHartIO> m_server;
};

TEST_F(GatedLineTest, PacedRepliesAreTakenWholeWithoutWaitingOutTheLinesStop) {
    const auto realStart = std::chrono::steady_clock::now();
    const std::uint64_t readsBefore = m_server->LineReads();
    const std::uint64_t bytesBefore = m_server->LineBytesRead();
    // Command 0 finds the device, then command 1 goes to the long address it gave.
    std::int16_t error = -99;
    std::int16_t status = -99;
    ASSERT_EQ(m_server->Connect(&error, &status), S_OK);
    ASSERT_EQ(error, 0);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const RequestOutcome out = SendRequest(*m_server, 1);
        ASSERT_EQ(out.error, 0);
        EXPECT_EQ(out.status, 0);
        EXPECT_GT(out.numberBytes, 0);
    }
    const auto real = std::chrono::steady_clock::now() - realStart;
    // A clock held until the stop is given up would take the stop limit for each exchange.
    EXPECT_LT(real, kGatedStopLimit);
    // The port woke the thread for the bytes a frame still needed, not for each character.
    const std::uint64_t reads = m_server->LineReads() - readsBefore;
    const std::uint64_t bytes = m_server->LineBytesRead() - bytesBefore;
    EXPECT_GT(bytes, 4u * 15u);
    EXPECT_LE(reads * 2, bytes) << reads << " reads for " << bytes << " bytes";
}

}  // namespace
}  // namespace kv::hartio::test
