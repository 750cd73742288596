/*
 * Keeps the first and last failure time per key and derives from their ages a state that can lower
 * the number of tries. NoteFailure opens or refreshes an entry, Forget drops it, and GetState
 * rates it. TriesFor looks up no entry: the caller passes the state in with the rule.
 */
#include "server/COfflineMgr.h"

#include <chrono>

#include "kv/platform/Clock.h"

std::uint32_t COfflineMgr::NowSeconds() {
    const auto since = kv::platform::Clock().WallNow().time_since_epoch();
    // 32-bit seconds, as stored; differences are taken modulo 2^32, so the wrap does no harm.
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::seconds>(since).count());
}

void COfflineMgr::NoteFailure(std::uint32_t key) {
    const std::uint32_t now = NowSeconds();
    std::lock_guard guard(m_mutex);
    // An existing entry keeps its firstFailure, so the failing spell is measured from its start
    // until Forget. A new failure also ends an override.
    auto [it, inserted] = m_entries.try_emplace(key, Entry{key, now, now, 0});
    if (!inserted) {
        it->second.lastFailure = now;
        it->second.override = 0;
    }
}

void COfflineMgr::Forget(std::uint32_t key) {
    std::lock_guard guard(m_mutex);
    m_entries.erase(key);
}

bool COfflineMgr::HasEntry(std::uint32_t key) const {
    std::lock_guard guard(m_mutex);
    return m_entries.contains(key);
}

std::optional<COfflineMgr::Entry> COfflineMgr::Find(std::uint32_t key) const {
    std::lock_guard guard(m_mutex);
    const auto it = m_entries.find(key);
    if (it == m_entries.end()) {
        return std::nullopt;
    }
    return it->second;
}

int COfflineMgr::GetState(std::uint32_t key) const {
    const std::uint32_t now = NowSeconds();
    std::lock_guard guard(m_mutex);
    const auto it = m_entries.find(key);
    if (it == m_entries.end()) {
        return kNoEntry;
    }
    const Entry& entry = it->second;
    // With a first failure at 1000, a last one at 1500 and now 2000, the ages are 1000 and 500
    // seconds: over 900 and within 600, hence kLongRecent.
    const bool longFailing = now - entry.firstFailure > kLongFailureSeconds;
    if (entry.override != 0) {
        return longFailing ? kLongQuiet : kRecent;
    }
    if (now - entry.lastFailure <= kRecentFailureSeconds) {
        return longFailing ? kLongRecent : kRecent;
    }
    return longFailing ? kLongQuiet : kQuiet;
}

void COfflineMgr::SetOverride(std::uint8_t value) {
    std::lock_guard guard(m_mutex);
    // Reaches only the entries present now; one added later starts with override 0.
    for (auto& [key, entry] : m_entries) {
        entry.override = value;
    }
}

int COfflineMgr::TriesFor(const TryRule& rule) {
    if (rule.hartServer) {
        return 1;
    }
    if (!rule.opcOrPrm) {
        return rule.retryCount;
    }
    switch (rule.state) {
        case kRecent:
        case kQuiet:
            // Three tries become two, but a count of one stays one, since one less would leave
            // none.
            return rule.retryCount - 1 > 0 ? rule.retryCount - 1 : rule.retryCount;
        case kLongRecent:
        case kLongQuiet:
            return 1;
        default:
            return rule.retryCount;
    }
}
