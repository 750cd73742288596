#pragma once
// Serves a LineSimulator as a HART-IP server on UDP loopback (127.0.0.1): one server thread
// receives each datagram, lets a HartIpResponder answer it and sends the answer back to the
// sender; between datagrams it closes idle sessions. The line holds the HART-IP device itself
// or a gateway (see Gateway).
//
// The line must outlive this object. Start and Stop from one controlling thread; the destructor
// stops and joins the server thread.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stop_token>
#include <string>

#include "kv/hartsim/HartIpMessage.h"
#include "kv/hartsim/HartIpResponder.h"
#include "kv/hartsim/ServiceThread.h"

namespace kv::hartsim {

class LineSimulator;

struct HartIpServerOptions {
    std::uint16_t port = kHartIpDefaultPort;  // 0: any free port (Port() tells which)
    HartIpSessionLimits limits;
    // Called on the server thread when the socket fails for good (the thread then ends).
    std::function<void(const std::string&)> onFailure;
};

class HartIpServer {
public:
    HartIpServer(LineSimulator& line, HartIpServerOptions options);
    ~HartIpServer();
    HartIpServer(const HartIpServer&) = delete;
    HartIpServer& operator=(const HartIpServer&) = delete;

    // Binds the port and returns once the server thread serves it. Throws std::system_error
    // when the socket cannot be made or bound (e.g. the port is taken).
    void Start();
    void Stop();
    // The device restarting: the server stops, forgets every session and serves the same port
    // again (its clients find their sessions gone). Throws as Start.
    void Restart();
    // The bound port (valid after Start).
    std::uint16_t Port() const { return m_port; }
    std::size_t SessionCount() const { return m_responder.SessionCount(); }
    // See HartIpResponder::IgnoreDatagrams.
    void IgnoreDatagrams(std::size_t n) { m_responder.IgnoreDatagrams(n); }
    // True while a datagram waits on the socket or is being answered (any thread): a test on a
    // fake clock holds it meanwhile, so that an answer under way in real time is never overdue.
    // Once false again the answer, if any, is in the sender's socket.
    bool Answering() const;

private:
    void Run(std::stop_token stop);
    void Serve(std::stop_token stop);
    // Takes one datagram off the socket and answers it; false when the socket failed for good.
    bool AnswerOne(std::span<std::uint8_t> buffer);
    void Fail(const std::string& what);
    void CloseSocket();

    HartIpServerOptions m_options;
    HartIpResponder m_responder;
    int m_socket = -1;
    std::uint16_t m_port = 0;
    // Set before a datagram is taken off the socket and cleared once it is answered, so that
    // with the socket's queue looked at first Answering never misses one between the two.
    std::atomic<bool> m_inHand{false};
    ServiceThread m_thread;  // last: stopped before the socket closes
};

}  // namespace kv::hartsim
