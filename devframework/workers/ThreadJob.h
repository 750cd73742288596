#pragma once
// The base of the job data a worker thread's callback works on. A thread that owns its job
// deletes it through this base, so each job kind frees its own members (names, entry lists).

namespace kv::devframework {

class ThreadJob {
public:
    ThreadJob() = default;
    virtual ~ThreadJob() = default;
    ThreadJob(const ThreadJob&) = delete;
    ThreadJob& operator=(const ThreadJob&) = delete;
};

}  // namespace kv::devframework
