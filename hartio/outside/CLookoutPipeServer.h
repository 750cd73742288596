#pragma once
// The request server of the outside HMI: a Unix-domain SOCK_SEQPACKET socket "KVLookoutPipe" in
// the runtime folder (mode 0600, peers of this user only). Each message of up to 1024 bytes is a
// raw HART frame; it goes unchanged to the server object's HartCmdServer and the reply frame
// comes back as one message, after which the connection is closed. Up to 16 clients at a time.
//
// One per process (Start/Stop below). Its thread calls the server object it was started for;
// the object stops it before it goes. The thread waits on the sockets and a stop descriptor, and
// Stop joins it before the object is freed.

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <thread>
#include <vector>

class CKVHartIO;

class CLookoutPipeServer {
public:
    static constexpr std::size_t kMaxClients = 16;
    static constexpr std::size_t kMessageSize = 1024;
    static constexpr const char* kSocketName = "KVLookoutPipe";

    explicit CLookoutPipeServer(CKVHartIO& server);
    virtual ~CLookoutPipeServer();
    CLookoutPipeServer(const CLookoutPipeServer&) = delete;
    CLookoutPipeServer& operator=(const CLookoutPipeServer&) = delete;

    // Binds the socket and starts the thread; false when either fails.
    [[nodiscard]] bool Start();
    const CKVHartIO& Server() const { return m_server; }
    static std::filesystem::path SocketPath();

    // The process's one pipe server: started for `server` (stopping any other first), stopped,
    // stopped only when it serves `server`.
    [[nodiscard]] static bool StartFor(CKVHartIO& server);
    static void StopAny();
    static void StopFor(const CKVHartIO& server);

private:
    [[nodiscard]] bool Bind();
    void Run(const std::stop_token& stop);
    void Accept(std::vector<int>& clients);
    void Serve(int client);
    static bool SameUser(int client);

    CKVHartIO& m_server;
    std::filesystem::path m_path;
    int m_listen = -1;
    int m_stopFd = -1;  // eventfd: written by the destructor to end the thread's wait
    std::jthread m_thread;
};
