#pragma once
// The Status page's device work without widgets: each refresh reads command 48 (not while
// offline, where the device status byte comes from the last device data file loaded), builds
// the 7-byte status image from the reply and the status variables, asks the page to redraw its
// lamps when the image changed, then reads command 0 under the HART lock and shows the
// configuration change counter when it changed. UI thread only.

#include <cstdint>
#include <functional>

#include "status/StatusBits.h"

namespace kv::pallas {

class StatusView {
public:
    virtual ~StatusView() = default;
    // Lays out the current tab again from the shown image; `fullMode` also sets which slots and
    // texts are shown, lamp mode only the group tabs' lamps.
    virtual void LayoutCurrentTab(bool fullMode) = 0;
    virtual void ShowChangeCount(int count) = 0;
};

class StatusModel {
public:
    // `offlineDeviceStatus` gives the device status byte of the last device data file loaded.
    StatusModel(StatusView& view, std::function<std::uint8_t()> offlineDeviceStatus);

    void Refresh();
    const StatusImage& Shown() const { return m_shown; }

private:
    StatusImage ReadImage(std::uint8_t deviceStatus) const;

    StatusView& m_view;
    std::function<std::uint8_t()> m_offlineDeviceStatus;
    StatusImage m_shown{};
    int m_shownCount = 0;
};

}  // namespace kv::pallas
