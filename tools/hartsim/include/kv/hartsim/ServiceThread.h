#pragma once
// The thread of a simulator transport (serial line, HART-IP server): it polls its descriptors
// and the wake descriptor here, which Stop signals so that the poll ends at once. Start returns
// only once the thread runs, so a test that starts a transport can use it straight away.
// Start and Stop from one controlling thread; the destructor stops and joins.

#include <functional>
#include <stop_token>
#include <thread>

namespace kv::hartsim {

class ServiceThread {
public:
    ServiceThread() = default;
    ~ServiceThread();
    ServiceThread(const ServiceThread&) = delete;
    ServiceThread& operator=(const ServiceThread&) = delete;

    // Throws std::system_error when the wake descriptor cannot be made.
    void Start(std::function<void(std::stop_token)> body);
    void Stop();
    bool Running() const { return m_thread.joinable(); }
    // Readable once a stop is asked for; poll it beside the served descriptors.
    int WakeFd() const { return m_wakeFd; }

private:
    int m_wakeFd = -1;  // eventfd
    std::jthread m_thread;
};

}  // namespace kv::hartsim
