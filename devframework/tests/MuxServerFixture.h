#pragma once
// Installs a RecordingMuxServer as the program's server for one test, with fresh bound
// multiplexer parameters, and records what a connection reports through its callbacks.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "RecordingMuxServer.h"
#include "connections/CHartConnection.h"
#include "connections/MuxParameters.h"
#include "io/ProcessHartIO.h"

namespace kv::devframework::test {

// What a connection handed to its two callbacks.
class ScanRecorder {
public:
    struct Found {
        int kind, node, subNode, loop, pollingAddress;
        std::string tag, descriptor, manufacturer, deviceType;
        std::uint32_t deviceId;
    };

    void OnProgress(const char* text) { progress.emplace_back(text); }
    void OnFound(int kind, int node, int subNode, int loop, int pollingAddress, const char* tag,
                 const char* descriptor, const char* manufacturer, const char* deviceType,
                 std::uint32_t deviceId) {
        found.push_back({kind, node, subNode, loop, pollingAddress, tag, descriptor, manufacturer,
                         deviceType, deviceId});
    }
    void AttachTo(CHartConnection& connection) {
        connection.SetStringCallback(this, &ScanRecorder::OnProgress);
        connection.SetDeviceFoundCallback(
            std::make_unique<CKvDelegateDeviceUpdate<ScanRecorder>>(this, &ScanRecorder::OnFound));
    }

    std::vector<std::string> progress;
    std::vector<Found> found;
};

class MuxServerFixture : public ::testing::Test {
protected:
    void SetUp() override { Fresh(); }
    // A new server and fresh parameters: the start of each case of a table.
    virtual void Fresh() {
        m_server = KvComPtr<RecordingMuxServer>::Adopt(new RecordingMuxServer);
        SharedMuxParameters() = MuxParameters{};
        SetProcessHartIO(m_server.Get());
    }
    void TearDown() override { SetProcessHartIO(nullptr); }

    RecordingMuxServer& Server() { return *m_server; }
    static MuxParameters& Params() { return SharedMuxParameters(); }
    // Makes command `command` answer with this response code (status 1).
    void AnswerWithResponseCode(int command, int responseCode) {
        Server().onHartCmd[command] = [responseCode](CmdCtrlBlock& block) {
            block.m_RspWord = responseCode << 8;
        };
    }

private:
    KvComPtr<RecordingMuxServer> m_server;
};

}  // namespace kv::devframework::test
