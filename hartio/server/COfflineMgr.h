#pragma once
// Remembers, per device, when it first and last failed to answer, so that the transports that
// pay dearly for a silent device (OPC, PRM plug-in) make fewer tries. One per server object.
// Thread-safe: failures and successes are noted on the IO thread while callers read states and
// switch the override from their own threads.

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>

class COfflineMgr {
public:
    // No entry; failing recently; failing, but quiet for a while; failing for long and recently;
    // failing for long and quiet.
    static constexpr int kNoEntry = 0;
    static constexpr int kRecent = 1;
    static constexpr int kQuiet = 2;
    static constexpr int kLongRecent = 3;
    static constexpr int kLongQuiet = 4;

    // A device failing longer than this counts as offline for long.
    static constexpr std::uint32_t kLongFailureSeconds = 900;
    // A last failure longer ago than this no longer counts as recent.
    static constexpr std::uint32_t kRecentFailureSeconds = 600;

    struct Entry {
        std::uint32_t key = 0;
        std::uint32_t firstFailure = 0;  // seconds of the system clock
        std::uint32_t lastFailure = 0;
        std::uint8_t override = 0;
    };

    // What the number of tries of a command depends on.
    struct TryRule {
        bool hartServer = false;
        bool opcOrPrm = false;
        int retryCount = 3;
        int state = kNoEntry;
    };

    void NoteFailure(std::uint32_t key);
    void Forget(std::uint32_t key);
    int GetState(std::uint32_t key) const;
    void SetOverride(std::uint8_t value);
    bool HasEntry(std::uint32_t key) const;
    std::optional<Entry> Find(std::uint32_t key) const;

    // Tries per command: one through the outside HART server; on the serial line and HART-IP the
    // retry count; through OPC and PRM fewer for a device that has been failing.
    static int TriesFor(const TryRule& rule);

private:
    static std::uint32_t NowSeconds();

    mutable std::mutex m_mutex;  // guards m_entries
    std::map<std::uint32_t, Entry> m_entries;
};
