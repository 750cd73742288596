/*
 * Adapts the P+F multiplexer connection to MTL devices running the AMS protocol. It borrows the
 * identity test from CMTLMuxConnection and adds a protocol check.
 */
#include "connections/CMTLAmsMuxConnection.h"

#include "connections/CMTLMuxConnection.h"
#include "connections/MuxParameters.h"
#include "connections/MuxServer.h"
#include "kv/hartio/CmdCtrlBlock.h"

namespace {

constexpr int kAmsCmdProtocol = 246;
constexpr const char* kExpectedAms = "Expected the AMS Protocol.";

}  // namespace

CMTLAmsMuxConnection::CMTLAmsMuxConnection() = default;
CMTLAmsMuxConnection::~CMTLAmsMuxConnection() = default;

bool CMTLAmsMuxConnection::IsExpectedMux(std::uint8_t manufacturerId, std::uint8_t deviceType) {
    return CMTLMuxConnection::IsMtlMux(manufacturerId, deviceType);
}

bool CMTLAmsMuxConnection::SupportsOneDevice() {
    return true;
}

bool CMTLAmsMuxConnection::SupportsMultidrop() {
    return true;
}

void CMTLAmsMuxConnection::CheckProtocol() {
    const auto server = Server();
    CmdCtrlBlock block(1, 0);
    server.HartCmd(kAmsCmdProtocol, block);
    // MuxProtocol is judged only after an answered command, since otherwise it need not describe
    // this multiplexer. The throw leaves the method, so the server's modes must be switched before
    // it.
    if (block.m_Status == kStatusAnswered && Params().MuxProtocol != kAmsProtocol) {
        server.MuxCommand(false);
        server.SetPFPassThrough(true);
        ThrowWrongIdentity(kWrongProtocol, kExpectedAms);
    }
}
