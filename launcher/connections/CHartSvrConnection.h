#pragma once
// The connection of a HART-server line: while it lives, the HART I/O server forwards every
// request to the other HART server. Its scan browses that server's OPC address space
// ("HartServer.HartOpc") and identifies each device found by connecting to its server path
// (commands 0 and 13); identified devices are reported with the launcher's names.
//
// Threading: created and destroyed on the UI thread; the browse and the identification run on
// the scan thread. Uses the process-wide HART I/O server held at construction.

#include <string>

#include "connections/CHartOpcConnection.h"
#include "kv/hartio/IKVHartIO.h"
#include "kv/platform/KvComPtr.h"

class CHartSvrConnection : public CHartOpcConnection {
public:
    static constexpr char kProgId[] = "HartServer.HartOpc";
    static constexpr char kCouldNotConnect[] = " - could not connect";

    explicit CHartSvrConnection(COrlentOpcServer::ServerFactory factory = {});
    ~CHartSvrConnection() override;

    // Selects a listed device by its server path before its application starts. Throws
    // KvComError for a failed server call.
    void ConnectByTag(const std::string& serverPath) override;
    HRESULT Start() override;
    // The browse report: connects to the device at `path` and identifies it.
    void IdentifyDevice(const char* path);

private:
    HRESULT StartBrowse();
    // Commands 0 and 13, tried again once after the forwarding server's COM error.
    bool Identify(CmdCtrlBlock& block);
    void ShowProgress(const std::string& text);

    KvComPtr<IKVHartIO> m_hartIO;
};
