/*
 * Owns the OPC client of a connection and replaces it for each browse. Start is virtual, so Browse
 * also runs whatever a subclass adds to it before the walk begins. The client is swapped under the
 * lock, which lets a stop request from another thread reach it.
 */
#include "connections/COpcConnection.h"

#include "kv/platform/HResult.h"

COpcConnection::COpcConnection(std::string progId, COrlentOpcServer::ServerFactory factory)
    : m_progId(std::move(progId)), m_factory(std::move(factory)) {}

COpcConnection::~COpcConnection() {
    ReleaseServer();
}

void COpcConnection::ConnectByTag(const std::string&) {}

void COpcConnection::Browse() {
    Start();
    COrlentOpcServer* server = OpcServer();
    if (server != nullptr && SUCCEEDED(server->GetBrowseInterface())) {
        server->BrowseDevices("", true);
    }
}

HRESULT COpcConnection::Start() {
    ReleaseServer();
    auto server = std::make_unique<COrlentOpcServer>(m_progId, m_factory);
    COrlentOpcServer* client = server.get();
    {
        std::lock_guard lock(m_serverMutex);
        // A stop pressed before the client existed still ends its walk.
        client->SetStopRequest(m_stopRequest);
        m_server = std::move(server);
    }
    // Started outside the lock, after the client is stored, so a stop request can reach it without
    // waiting for a slow start.
    return client->Start();
}

void COpcConnection::ReleaseServer() {
    std::unique_ptr<COrlentOpcServer> old;
    {
        std::lock_guard lock(m_serverMutex);
        old = std::move(m_server);
    }
    // Stopped outside the lock: the provider may take its time releasing.
}

void COpcConnection::ForwardStopRequest(int value) {
    std::lock_guard lock(m_serverMutex);
    m_stopRequest = value;
    if (m_server) {
        m_server->SetStopRequest(value);
    }
}
