#pragma once
// A HART I/O server for the connection tests: it records the calls the multiplexer connections
// make, in order, and answers them from the test's script. Every other method answers
// E_NOTIMPL, which the connections raise as KvComError, so an unexpected call fails the test.
// Installed as the process-wide server by MuxServerFixture.

#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "StubHartIO.h"
#include "kv/platform/KvVariant.h"

namespace kv::devframework::test {

class RecordingMuxServer final : public StubHartIO {
public:
    struct ConnectResult {
        std::int16_t error = 0;
        std::int16_t status = 0;
    };
    struct PacketResult {
        std::int16_t error = 0;
        std::vector<std::uint8_t> reply;  // empty: no reply array
    };

    // The calls in order: "MuxCommand(1)", "SetMuxAddress(1,2,3)", "Connect", "HartCmd(13)", ...
    std::vector<std::string> calls;
    // Answers of Connect in order; once they are used up, onConnect's answer, else {0, 0}.
    std::deque<ConnectResult> connectResults;
    std::function<ConnectResult()> onConnect;
    // The switches as the connections last set them.
    std::int32_t muxCommand = 0;
    std::int32_t passThrough = 0;
    int node = 0, subNode = 0, loop = 0, pollingAddress = 0;
    // Per command: what the multiplexer answers (it fills the bound parameters and the block).
    // Without one the block gets status 1 and response word 0.
    std::map<int, std::function<void(CmdCtrlBlock&)>> onHartCmd;
    // Answers of SendCommandPacket in order; once they are used up, onPacket's answer for the
    // request's data, else error 0 with no reply.
    std::deque<PacketResult> packetResults;
    std::function<PacketResult(const std::vector<std::uint8_t>&)> onPacket;
    // The request arrays SendCommandPacket received.
    std::vector<std::vector<std::uint8_t>> packetRequests;
    int muxType = 0;
    // Methods (by name) that answer E_FAIL.
    std::set<std::string> failing;

    // The calls whose text starts with `prefix`.
    std::vector<std::string> CallsStartingWith(const std::string& prefix) const {
        std::vector<std::string> found;
        for (const auto& call : calls) {
            if (call.rfind(prefix, 0) == 0) {
                found.push_back(call);
            }
        }
        return found;
    }

    HRESULT MuxCommand(std::int32_t toMux) override {
        muxCommand = toMux;
        return Note("MuxCommand(" + std::to_string(toMux) + ")", "MuxCommand");
    }
    HRESULT SetMuxAddress(int newNode, int newSubNode, int newLoop) override {
        node = newNode;
        subNode = newSubNode;
        loop = newLoop;
        return Note("SetMuxAddress(" + std::to_string(node) + "," + std::to_string(subNode) + "," +
                        std::to_string(loop) + ")",
                    "SetMuxAddress");
    }
    HRESULT SetPollingAddress(int polling) override {
        pollingAddress = polling;
        return Note("SetPollingAddress(" + std::to_string(polling) + ")", "SetPollingAddress");
    }
    HRESULT SetPFPassThrough(std::int32_t on) override {
        passThrough = on;
        return Note("SetPFPassThrough(" + std::to_string(on) + ")", "SetPFPassThrough");
    }
    HRESULT SetLongAddress(int bytes, const std::uint8_t* address) override {
        std::string text = "SetLongAddress(";
        for (int i = 0; i < bytes; ++i) {
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02X", address[i]);
            text += hex;
        }
        return Note(text + ")", "SetLongAddress");
    }
    HRESULT Connect(std::int16_t* error, std::int16_t* status) override {
        const HRESULT hr = Note("Connect", "Connect");
        ConnectResult result;
        if (!connectResults.empty()) {
            result = connectResults.front();
            connectResults.pop_front();
        } else if (onConnect) {
            result = onConnect();
        }
        *error = result.error;
        *status = result.status;
        return hr;
    }
    HRESULT HartCmd(int command, CmdCtrlBlock* block) override {
        const HRESULT hr = Note("HartCmd(" + std::to_string(command) + ")", "HartCmd");
        if (FAILED(hr)) {
            return hr;
        }
        block->m_Cmd = command;
        block->m_Status = 1;
        block->m_RspWord = 0;
        if (const auto found = onHartCmd.find(command); found != onHartCmd.end()) {
            found->second(*block);
        }
        return hr;
    }
    HRESULT SendCommandPacket(int command, const KvVariant& request, KvVariant* reply,
                              std::int16_t* error, std::int16_t* status) override {
        const HRESULT hr =
            Note("SendCommandPacket(" + std::to_string(command) + ")", "SendCommandPacket");
        packetRequests.push_back(request.Array<std::uint8_t>());
        PacketResult result;
        if (!packetResults.empty()) {
            result = packetResults.front();
            packetResults.pop_front();
        } else if (onPacket) {
            result = onPacket(packetRequests.back());
        }
        *error = result.error;
        *status = 0;
        *reply = result.reply.empty() ? KvVariant() : KvVariant(result.reply);
        return hr;
    }
    HRESULT GetMuxType(int* type) override {
        *type = muxType;
        return Note("GetMuxType", "GetMuxType");
    }

private:
    HRESULT Note(std::string call, const char* name) {
        calls.push_back(std::move(call));
        return failing.count(name) ? E_FAIL : S_OK;
    }
};

}  // namespace kv::devframework::test
