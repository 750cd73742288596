/*
 * Keeps the table that leads from a device's number to its interface path and open handle. Entries
 * are only appended or cleared all at once, so an entry's stored index equals its position.
 * Lookups return copies, which lets a caller open an interface without holding the lock and then
 * store the handle through the index.
 */
#include "prm/PrmDeviceList.h"

#include <algorithm>

namespace kv::hartio {

namespace {

constexpr std::uint32_t kUniqueIdMask = 0xFFFFFF;

}  // namespace

PrmDeviceList::AddResult PrmDeviceList::Add(std::int32_t deviceId, std::string path) {
    std::lock_guard guard(m_mutex);
    const bool known = std::any_of(m_entries.begin(), m_entries.end(),
                                   [deviceId](const Entry& e) { return e.deviceId == deviceId; });
    if (known) {
        return AddResult::Known;
    }
    if (m_entries.size() >= kCapacity) {
        return AddResult::Full;
    }
    if (path.size() > kPathChars) {
        path.resize(kPathChars);
    }
    m_entries.push_back({m_entries.size(), deviceId, std::move(path), 0});
    return AddResult::Added;
}

// The id is masked, the argument is not: device id 0x01123456 matches 0x123456, while an argument
// above 0xFFFFFF matches nothing.
std::optional<PrmDeviceList::Entry> PrmDeviceList::FindByUniqueId(std::uint32_t uniqueId) const {
    std::lock_guard guard(m_mutex);
    const auto found = std::find_if(m_entries.begin(), m_entries.end(), [uniqueId](const Entry& e) {
        return (static_cast<std::uint32_t>(e.deviceId) & kUniqueIdMask) == uniqueId;
    });
    if (found == m_entries.end()) {
        return std::nullopt;
    }
    return *found;
}

void PrmDeviceList::SetHandle(std::size_t index, PrmZHandle handle) {
    std::lock_guard guard(m_mutex);
    // An index past the end, as after the list was emptied, is ignored.
    if (index < m_entries.size()) {
        m_entries[index].handle = handle;
    }
}

std::vector<PrmZHandle> PrmDeviceList::TakeOpenHandles() {
    std::lock_guard guard(m_mutex);
    std::vector<PrmZHandle> handles;
    for (const Entry& e : m_entries) {
        if (e.handle != 0) {
            handles.push_back(e.handle);
        }
    }
    m_entries.clear();
    return handles;
}

std::size_t PrmDeviceList::Count() const {
    std::lock_guard guard(m_mutex);
    return m_entries.size();
}

}  // namespace kv::hartio
