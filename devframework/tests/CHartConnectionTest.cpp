/*
 * Pins down what the connection classes do without a real multiplexer: who frees the callbacks and
 * when, the starting values, and the base operations that do nothing. The first tests use bare
 * connection objects and callbacks that log their own destruction. The delegate tests check that
 * values reach the bound member in the right order. The last two run on the MuxServerFixture,
 * whose recorded calls show whether a connection sent something.
 */
#include "connections/CHartConnection.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "MuxServerFixture.h"
#include "connections/CElconMuxConnection.h"
#include "connections/CKvDelegateOpcDeviceUpdate.h"
#include "connections/CMTLMuxConnection.h"
#include "connections/CMuxConnection.h"

namespace kv::devframework::test {
namespace {

// Callback objects that write into a shared log when they are freed.
class LoggedProgress final : public CKvDelegateStringBase {
public:
    explicit LoggedProgress(std::vector<std::string>& log) : m_log(log) {}
    // The destructor is the only place that writes, so the log shows the moment and the order of
    // freeing, not of use.
    ~LoggedProgress() override { m_log.push_back("progress freed"); }
    void Invoke(const char*) override {}

private:
    std::vector<std::string>& m_log;
};

class LoggedDeviceFound final : public CKvDelegateDeviceUpdateBase {
public:
    explicit LoggedDeviceFound(std::vector<std::string>& log) : m_log(log) {}
    ~LoggedDeviceFound() override { m_log.push_back("device-found freed"); }
    void Invoke(int, int, int, int, int, const char*, const char*, const char*, const char*,
                std::uint32_t) override {}

private:
    std::vector<std::string>& m_log;
};

TEST(CHartConnectionTest, DeletingAConnectionFreesBothCallbacksProgressFirst) {
    // Declared before the connection so that it outlives the callbacks, which write into it as
    // they are destroyed.
    std::vector<std::string> log;
    {
        CMuxConnection connection;
        connection.SetProgressCallback(std::make_unique<LoggedProgress>(log));
        connection.SetDeviceFoundCallback(std::make_unique<LoggedDeviceFound>(log));
        // Handing over the callbacks must not free them; the entries may appear only when the
        // block ends and the connection goes.
        EXPECT_TRUE(log.empty());
    }
    EXPECT_EQ(log, (std::vector<std::string>{"progress freed", "device-found freed"}));
}

TEST(CHartConnectionTest, ANewCallbackFreesTheOneItReplaces) {
    std::vector<std::string> log;
    CHartConnection connection;
    connection.SetProgressCallback(std::make_unique<LoggedProgress>(log));
    ScanRecorder recorder;
    // Binding an object and a member fills the same progress slot as SetProgressCallback, so the
    // logged callback is freed here, while the connection still lives.
    connection.SetStringCallback(&recorder, &ScanRecorder::OnProgress);
    EXPECT_EQ(log, (std::vector<std::string>{"progress freed"}));
}

TEST(CHartConnectionTest, ANewConnectionScansEverythingAndHasFoundNothing) {
    CMuxConnection connection;
    EXPECT_EQ(connection.GetStopRequest(), 0);
    EXPECT_EQ(connection.GetDeviceFound(), 0);
    // All 32 bits set means no node is masked out; the loop and sub-node masks start the same way.
    EXPECT_EQ(connection.GetNodeMask(), 0xFFFFFFFFu);
    EXPECT_EQ(connection.GetLoopMask(), 0xFFFFFFFFu);
    EXPECT_EQ(connection.GetSubNodeMask(), 0xFFFFFFFFu);
    connection.SetStopRequest(7);
    EXPECT_EQ(connection.GetStopRequest(), 7);
}

TEST(CHartConnectionTest, TheBaseOperationsLeaveTheOutputsAsTheCallerSetThem) {
    CMuxConnection connection;
    // Unlikely non-zero values, so that an operation clearing its outputs to 0 would be noticed.
    std::int16_t error = 123;
    std::int16_t status = -45;
    connection.ConnectDevice(1, 2, 3, 4, &error, &status);
    EXPECT_EQ(error, 123);
    EXPECT_EQ(status, -45);
    connection.IdentifyMux(&error, &status);
    EXPECT_EQ(error, 123);
    EXPECT_EQ(status, -45);
}

TEST(CHartConnectionTest, TheBaseExpectsNoMultiplexer) {
    CHartConnection connection;
    // Tries all 65536 pairs of manufacturer and type byte. ASSERT stops at the first match, so a
    // broken base prints one pair and not thousands.
    for (int manufacturer = 0; manufacturer < 256; ++manufacturer) {
        for (int type = 0; type < 256; ++type) {
            ASSERT_FALSE(connection.IsExpectedMux(static_cast<std::uint8_t>(manufacturer),
                                                  static_cast<std::uint8_t>(type)))
                << manufacturer << "/" << type;
        }
    }
}

TEST(CHartConnectionTest, TheDelegatesCallTheBoundMemberWithEveryValue) {
    ScanRecorder recorder;
    CKvDelegateString<ScanRecorder> progress(&recorder, &ScanRecorder::OnProgress);
    progress.Invoke("Node=1 2 3 4");
    EXPECT_EQ(recorder.progress, (std::vector<std::string>{"Node=1 2 3 4"}));

    CKvDelegateDeviceUpdate<ScanRecorder> found(&recorder, &ScanRecorder::OnFound);
    // Each argument has its own value, so two that were swapped on the way to the member would
    // show up below.
    found.Invoke(0, 1, 2, 3, 4, "TAG", "DESC", "MAKER", "TYPE", 0xABCDEF);
    ASSERT_EQ(recorder.found.size(), 1u);
    const auto& f = recorder.found[0];
    EXPECT_EQ(f.kind, 0);
    EXPECT_EQ(f.node, 1);
    EXPECT_EQ(f.subNode, 2);
    EXPECT_EQ(f.loop, 3);
    EXPECT_EQ(f.pollingAddress, 4);
    EXPECT_EQ(f.tag, "TAG");
    EXPECT_EQ(f.descriptor, "DESC");
    EXPECT_EQ(f.manufacturer, "MAKER");
    EXPECT_EQ(f.deviceType, "TYPE");
    EXPECT_EQ(f.deviceId, 0xABCDEFu);
}

// A receiver for the server browse delegate, whose callback passes six texts, the device id among
// them. Each call replaces the row, so it holds the last device only.
struct OpcRow {
    std::vector<std::string> values;
    void Add(const char* path, const char* tag, const char* descriptor, const char* maker,
             const char* type, const char* id) {
        values = {path, tag, descriptor, maker, type, id};
    }
};

TEST(CHartConnectionTest, TheServerBrowseDelegateCallsTheBoundMember) {
    OpcRow row;
    CKvDelegateOpcDeviceUpdate<OpcRow> found(&row, &OpcRow::Add);
    found.Invoke("a/b", "TAG", "DESC", "MAKER", "TYPE", "1234");
    EXPECT_EQ(row.values,
              (std::vector<std::string>{"a/b", "TAG", "DESC", "MAKER", "TYPE", "1234"}));
}

class MuxDefaultsTest : public MuxServerFixture {};

TEST_F(MuxDefaultsTest, TheReservedOptionHasNoEffectOnAnyConnection) {
    // Held through the base pointer, so the call below is dispatched the way a caller with any of
    // these connection types would make it.
    std::vector<std::unique_ptr<CMuxConnection>> connections;
    connections.push_back(std::make_unique<CMuxConnection>());
    connections.push_back(std::make_unique<CMTLMuxConnection>());
    connections.push_back(std::make_unique<CPFMuxConnection>());
    connections.push_back(std::make_unique<CMTLAmsMuxConnection>());
    connections.push_back(std::make_unique<CElconMuxConnection>());
    for (auto& connection : connections) {
        // A copy taken before the call, to compare with the fixture's parameters afterwards.
        MuxParameters before = Params();
        connection->ReservedOption(9);
        EXPECT_TRUE(Server().calls.empty());
        const auto was = MuxParameterFields(before);
        const auto now = MuxParameterFields(Params());
        // Comparing field by field keeps padding bytes out of the result and lets a failure name
        // the field that changed.
        for (std::size_t i = 0; i < was.size(); ++i) {
            EXPECT_EQ(std::memcmp(was[i].address, now[i].address, was[i].size), 0) << was[i].name;
        }
    }
}

// On the base class these calls are accepted but reach no server; the three Supports questions are
// answered with yes.
TEST_F(MuxDefaultsTest, TheBaseSettersSendNothing) {
    CMuxConnection connection;
    connection.ReadMuxParameters();
    connection.SetSearchMethod(1);
    connection.SetScanOption(1);
    connection.SetRetryCount(1);
    connection.SetMasterMode(1);
    connection.ReadPreambleSetting();
    connection.SetPreambleCount(1);
    connection.DiscoverDevices();
    EXPECT_TRUE(Server().calls.empty());
    EXPECT_TRUE(connection.SupportsScanAgeTime());
    EXPECT_TRUE(connection.SupportsOneDevice());
    EXPECT_TRUE(connection.SupportsMultidrop());
}

}  // namespace
}  // namespace kv::devframework::test
