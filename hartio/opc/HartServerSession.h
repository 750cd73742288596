#pragma once
// The server object's link to an outside HART server (kv/hartio/HartServerProvider.h): the
// three objects it creates, the connection to the device with the stored tag, and one
// send/check exchange.
//
// Threads: the IO thread makes every provider call. A program thread only stores a new tag
// (SetTag), which makes the IO thread close the open connection and open one for the new tag
// before its next exchange.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "kv/hartio/HartServerProvider.h"
#include "opc/ProviderLibrary.h"

namespace kv::hartio {

class HartServerSession {
public:
    // How one exchange ended.
    enum class Outcome {
        Reply,        // the reply is in `reply`
        NoObject,     // the communication object does not exist
        SendFailed,   // opening the connection or the send failed
        CheckFailed,  // the reply check failed, or the reply is no byte array
        Oversize,     // the reply does not fit the reply buffer
    };

    HartServerSession();
    ~HartServerSession();
    HartServerSession(const HartServerSession&) = delete;
    HartServerSession& operator=(const HartServerSession&) = delete;

    void SetProvider(std::string nameOrPath);
    // Program side: the device the next exchange talks to.
    void SetTag(std::string deviceTag);

    // IO thread. Creates the reply checker, the third object and the communication object, in
    // this order; true when all three exist.
    bool CreateObjects();
    bool IsCreated() const { return m_created != 0; }
    bool HasComm() const { return static_cast<bool>(m_comm); }
    Outcome Exchange(std::span<const std::uint8_t> request, std::vector<std::uint8_t>& reply);
    void CloseConnection();
    void ReleaseComm();
    // The reply checker and the third object; the created flag goes off.
    void ReleaseOthers();

private:
    bool OpenIfNeeded();

    ProviderLibrary m_provider;  // IO thread (set with the thread parked)
    // The IO thread's own.
    KvComPtr<HartServerComm> m_comm;
    KvComPtr<HartServerReplyCheck> m_checker;
    KvComPtr<KvUnknown> m_third;
    std::uint32_t m_connection = 0;  // 0: not connected
    std::atomic<std::int32_t> m_created{0};

    mutable std::mutex m_tagMutex;  // guards m_tag, m_tagChanged
    std::string m_tag;
    bool m_tagChanged = false;
};

}  // namespace kv::hartio
