/*
 * Finds devices by walking the other HART server's address space and asking each reported path who
 * it is. Start makes a fresh OPC client and hooks IdentifyDevice to it, so the walk calls back for
 * each path. IdentifyDevice connects by path, sends the identifying commands through the HART I/O
 * server and reports the device or shows a failure text. The server mode is switched on at
 * construction and off at destruction.
 */
#include "connections/CHartSvrConnection.h"

#include <chrono>
#include <cstdio>
#include <cstring>

#include "connections/MuxParameters.h"
#include "core/LauncherDeviceNames.h"
#include "io/ProcessHartIO.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/Clock.h"
#include "kv/platform/DebugOutput.h"
#include "kv/platform/KvComError.h"

namespace {

using kv::devframework::BoundText;
using kv::devframework::kDeviceIdMask;
using kv::devframework::kIdentifyCommand;
using kv::devframework::kReadTagCommand;

constexpr int kTries = 2;
constexpr std::int32_t kStatusAnswered = 1;
// The forwarding server lost its COM connection to the other HART server.
constexpr std::int32_t kStatusServerComError = -13;
// Long enough for the user to read which path failed.
constexpr auto kFailureShownFor = std::chrono::milliseconds{1500};

}  // namespace

CHartSvrConnection::CHartSvrConnection(COrlentOpcServer::ServerFactory factory)
    : CHartOpcConnection(kProgId, std::move(factory)),
      m_hartIO(kv::devframework::ProcessHartIO()) {
    if (m_hartIO && FAILED(m_hartIO->SetHARTServerMode(1))) {
        kv::platform::DebugOutput("Orlent: the HART server mode could not be switched on");
    }
}

CHartSvrConnection::~CHartSvrConnection() {
    if (m_hartIO) {
        (void)m_hartIO->SetHARTServerMode(0);
    }
}

void CHartSvrConnection::ConnectByTag(const std::string& serverPath) {
    if (!m_hartIO) {
        throw KvComError(E_POINTER, "no HART I/O server");
    }
    std::int16_t error = 0;
    std::int16_t status = 0;
    KvThrowIfFailed(m_hartIO->ConnectByTag(&error, &status, serverPath), "ConnectByTag");
}

HRESULT CHartSvrConnection::Start() {
    return StartBrowse();
}

HRESULT CHartSvrConnection::StartBrowse() {
    // The base call replaces the client, so the callback has to be set afterwards, on the new one.
    // The walk begins only once this has returned to Browse.
    const HRESULT hr = COpcConnection::Start();
    OpcServer()->SetBrowseCallback(std::make_unique<CKvDelegateString<CHartSvrConnection>>(
        this, &CHartSvrConnection::IdentifyDevice));
    return hr;
}

void CHartSvrConnection::ShowProgress(const std::string& text) {
    if (CKvDelegateStringBase* progress = Progress()) {
        progress->Invoke(text.c_str());
    }
}

void CHartSvrConnection::IdentifyDevice(const char* path) {
    const std::string serverPath = path != nullptr ? path : "";
    // Any reported branch counts as a find, identified or not.
    MarkDeviceFound();
    ShowProgress(serverPath);
    if (!m_hartIO) {
        throw KvComError(E_POINTER, "no HART I/O server");
    }
    std::int16_t error = 0;
    std::int16_t status = 0;
    // A failed call throws out of this method, while a nonzero error or an unanswered
    // identification only leads to the failure text below.
    KvThrowIfFailed(m_hartIO->ConnectByTag(&error, &status, serverPath), "ConnectByTag");
    CmdCtrlBlock block(1, 0);
    if (error == 0 && Identify(block)) {
        const auto& bound = kv::devframework::SharedMuxParameters();
        // Sixteen characters hold any 32-bit decimal value: at most eleven with the sign, plus the
        // terminator.
        char idText[16];
        std::snprintf(idText, sizeof idText, "%d",
                      static_cast<int>(bound.DeviceID & kDeviceIdMask));
        ReportOpcDevice(serverPath, BoundText(bound.Tag), BoundText(bound.Descriptor),
                        kv::launcher::ManufacturerName(bound.MfgID),
                        kv::launcher::DeviceTypeName(bound.MfgID, bound.DeviceType), idText);
        return;
    }
    ShowProgress(serverPath + kCouldNotConnect);
    // This runs on the scan thread, so the wait holds up the walk, not the window.
    kv::platform::Sleep(kFailureShownFor);
}

bool CHartSvrConnection::Identify(CmdCtrlBlock& block) {
    for (int attempt = 0; attempt < kTries; ++attempt) {
        KvThrowIfFailed(m_hartIO->HartCmd(kIdentifyCommand, &block), "HartCmd(0)");
        KvThrowIfFailed(m_hartIO->HartCmd(kReadTagCommand, &block), "HartCmd(13)");
        // Judged once, after both commands have used the same block.
        if (block.m_Status == kStatusAnswered) {
            return true;
        }
        if (block.m_Status != kStatusServerComError) {
            return false;
        }
        // Switching the mode off and on comes before another try. With -13 on the first attempt
        // and 1 on the second, the result is true; any other status gives up at once.
        KvThrowIfFailed(m_hartIO->SetHARTServerMode(0), "SetHARTServerMode");
        KvThrowIfFailed(m_hartIO->SetHARTServerMode(1), "SetHARTServerMode");
    }
    return false;
}
