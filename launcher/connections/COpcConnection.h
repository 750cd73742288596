#pragma once
// A connection whose devices are found by browsing an OPC server's address space. Each browse
// makes a new OPC client (the previous one is stopped and deleted) that stays connected until
// the next browse or the connection's end.
//
// Threading: Browse runs on the scan thread; ForwardStopRequest may come from any thread.

#include <memory>
#include <mutex>
#include <string>

#include "connections/COrlentOpcServer.h"

class COpcConnection {
public:
    explicit COpcConnection(std::string progId, COrlentOpcServer::ServerFactory factory = {});
    // Selects one browsed device by its server path; nothing in this base.
    virtual void ConnectByTag(const std::string& serverPath);
    // Starts a new client and walks the address space from the root. Throws KvComError when
    // the server cannot be created.
    virtual void Browse();
    virtual ~COpcConnection();
    COpcConnection(const COpcConnection&) = delete;
    COpcConnection& operator=(const COpcConnection&) = delete;
    // Replaces the client with a new one and starts it.
    virtual HRESULT Start();

    const std::string& ProgId() const { return m_progId; }

protected:
    void ReleaseServer();
    // The current client, or null; used on the scan thread only.
    COrlentOpcServer* OpcServer() const { return m_server.get(); }
    // Hands the stop flag to the running client (if any) and to the next one made.
    void ForwardStopRequest(int value);

private:
    std::string m_progId;
    COrlentOpcServer::ServerFactory m_factory;
    std::mutex m_serverMutex;  // guards m_server's replacement against ForwardStopRequest
    std::unique_ptr<COrlentOpcServer> m_server;
    int m_stopRequest = 0;  // guarded by m_serverMutex
};
