#include "io/CHartIoLink.h"

#include <string>

#include "connections/MuxParameters.h"
#include "device/CHartDevice.h"
#include "io/ProcessHartIO.h"
#include "kv/hartcmds/commands/CHartDataBuilder.h"
#include "kv/hartcmds/commands/CHartDataFrameVariable.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/KvComError.h"
#include "kv/platform/KvVariant.h"
#include "settings/FrameworkLog.h"

namespace {

using kv::devframework::FrameworkLog;
using kv::devframework::FrameworkLogs;
// The server's identity reader sign-extends the 24-bit device id; the id itself is unsigned.
using kv::devframework::kDeviceIdMask;

// The server, or KvComError(E_POINTER) when the program has none.
KvComPtr<IKVHartIO> Server() {
    KvComPtr<IKVHartIO> server = kv::devframework::ProcessHartIO();
    if (!server) {
        throw KvComError(E_POINTER);
    }
    return server;
}

}  // namespace

CHartIoLink::~CHartIoLink() = default;

void CHartIoLink::CancelCurrentCommand() {
    KvThrowIfFailed(Server()->CancelCurrentCommand());
}

HRESULT CHartIoLink::Connect(std::int16_t* error, std::int16_t* status) {
    if (!error || !status) {
        return E_POINTER;
    }
    const HRESULT result = KvThrowIfFailed(Server()->Connect(error, status));
    return FinishConnect(result, *error, *status, "Connect");
}

HRESULT CHartIoLink::ConnectByTag(std::int16_t* error, std::int16_t* status,
                                  const std::string& deviceTag) {
    if (!error || !status) {
        return E_POINTER;
    }
    const HRESULT result = KvThrowIfFailed(Server()->ConnectByTag(error, status, deviceTag));
    return FinishConnect(result, *error, *status, "ConnectByTag");
}

HRESULT CHartIoLink::FinishConnect(HRESULT result, std::int16_t error, std::int16_t status,
                                   const char* what) {
    if (result != S_OK || error != 0) {
        FrameworkLog(kLogWarn, "%s() failed: Error=0x%04X, Status=0x%04X, HRESULT=0x%08X", what,
                     static_cast<unsigned>(static_cast<std::uint16_t>(error)),
                     static_cast<unsigned>(static_cast<std::uint16_t>(status)),
                     static_cast<unsigned>(result));
        return result;
    }
    ReadIdentity();
    return result;
}

void CHartIoLink::ReadIdentity() {
    KvComPtr<IKVHartIO> server = Server();
    // The reader stands at data byte 0 after a connect; byte 0 (the expansion code) is dropped
    // by reading it into the manufacturer id, which byte 1 then overwrites.
    std::uint8_t* const bytes[] = {&m_MfgID, &m_MfgID, &m_DeviceType, &m_Preambles, &m_CmdRev,
                                   &m_TxRev, &m_SWRev, &m_HWRev,      &m_Flags};
    for (std::uint8_t* target : bytes) {
        KvThrowIfFailed(server->GetChar(target));
    }
    std::int32_t deviceId = 0;
    KvThrowIfFailed(server->GetInt3(&deviceId));
    m_DeviceID = static_cast<std::uint32_t>(deviceId) & kDeviceIdMask;
}

void CHartIoLink::SendCommand(int cmd, CmdCtrlBlock* block, int subcmd) {
    if (!block) {
        throw KvComError(E_POINTER, "No control block for the request");
    }
    // Every buffer of the request belongs to this call: the frame frees its request array and
    // the response variant frees the server's reply array when they go out of scope, also when
    // an exception leaves.
    CHartDataFrameVariable frame;
    KvVariant response;
    CHartDataBuilder builder(CHartDevice::GetInstance(true)->GetCurrentCmdMap());
    builder.BuildRqstPacketFor(cmd, subcmd, frame);
    if (FrameworkLogs(kLogInfo)) {
        FrameworkLog(kLogInfo, "Rqst data for cmd %d, %d:\n%s", cmd, subcmd,
                     frame.RqstAsString().c_str());
    }
    if (m_Offline) {
        block->m_Status = 1;
        block->m_RspWord = 0;
        return;
    }
    {
        KvVariant request = frame.GetRqstVariant();
        // S_FALSE (no command lock in the system) is no failure here: the block tells.
        KvThrowIfFailed(Server()->SendCommandPacketEx(cmd, request, &response, block));
    }
    if (!m_Offline && block->IsResponseOk()) {
        builder.UnpackRspPacketFor(cmd, subcmd, response);
    }
}
