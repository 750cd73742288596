#pragma once
// The devices reached through the PRM plug-in: interface path, device id and the HART interface
// handle once opened. Filled by the callers' threads (PRMSetDevice, the outside callers), read
// and given handles by the IO thread, so every operation takes the list's own lock; plug-in calls
// are made outside it.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "prm/PrmZApi.h"

namespace kv::hartio {

class PrmDeviceList {
public:
    static constexpr std::size_t kCapacity = 1024;
    static constexpr std::size_t kPathChars = 255;

    struct Entry {
        std::size_t index = 0;
        std::int32_t deviceId = 0;
        std::string path;
        PrmZHandle handle = 0;
    };

    enum class AddResult { Added, Known, Full };

    // A device already listed keeps its entry; a full list takes no more.
    AddResult Add(std::int32_t deviceId, std::string path);
    // The first entry whose device id has these low 24 bits (the unique address's device id).
    std::optional<Entry> FindByUniqueId(std::uint32_t uniqueId) const;
    void SetHandle(std::size_t index, PrmZHandle handle);
    // Empties the list and hands back the handles that were open.
    std::vector<PrmZHandle> TakeOpenHandles();
    std::size_t Count() const;

private:
    mutable std::mutex m_mutex;  // guards m_entries
    std::vector<Entry> m_entries;
};

}  // namespace kv::hartio
