/*
 * Runs one body on a thread that can be stopped even while it waits in poll: Stop requests the
 * stop token, writes to an eventfd that the body can poll, then joins.
 */
#include "kv/hartsim/ServiceThread.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <future>
#include <system_error>
#include <utility>

namespace kv::hartsim {

ServiceThread::~ServiceThread() {
    Stop();
    if (m_wakeFd >= 0) {
        close(m_wakeFd);
    }
}

void ServiceThread::Start(std::function<void(std::stop_token)> body) {
    if (m_wakeFd < 0) {
        m_wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (m_wakeFd < 0) {
            throw std::system_error(errno, std::generic_category(), "eventfd");
        }
    }
    // A leftover count would keep the descriptor readable and make the new body's polls return at
    // once. The descriptor is non-blocking, so reading it when empty does not hang.
    std::uint64_t drained = 0;  // a wake left from the last Stop
    [[maybe_unused]] const auto got = read(m_wakeFd, &drained, sizeof drained);
    std::promise<void> ready;
    auto running = ready.get_future();
    m_thread = std::jthread(
        [body = std::move(body), ready = std::move(ready)](std::stop_token stop) mutable {
            ready.set_value();
            body(stop);
        });
    running.wait();
}

void ServiceThread::Stop() {
    if (!m_thread.joinable()) {
        return;
    }
    m_thread.request_stop();
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = write(m_wakeFd, &one, sizeof one);
    m_thread.join();
}

}  // namespace kv::hartsim
