#include "status/StatusModel.h"

#include <utility>

#include "device/CHartDevice.h"
#include "hart/HartLock.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "startup/PallasCommon.h"
#include "startup/PallasState.h"
#include "status/PageValues.h"

namespace kv::pallas {

namespace {

constexpr int kReadAdditionalStatus = 48;
constexpr int kDeviceStatusMask = 0xFF;

// Bytes 1 to 4 of the image, in order.
constexpr const char* kStatusVariables[] = {"standardized_status_2", "extended_device_status",
                                            "standardized_status_3", "standardized_status_0"};
constexpr const char* kDeviceSpecific = "device_specific_status";
constexpr int kDeviceSpecificBytes = 2;

bool Offline() {
    return Shell().offlineMode != 0;
}

}  // namespace

StatusModel::StatusModel(StatusView& view, std::function<std::uint8_t()> offlineDeviceStatus)
    : m_view(view), m_offlineDeviceStatus(std::move(offlineDeviceStatus)) {}

StatusImage StatusModel::ReadImage(std::uint8_t deviceStatus) const {
    StatusImage image{};
    std::size_t at = 0;
    image[at++] = deviceStatus;
    for (const char* name : kStatusVariables) {
        image[at++] = PageByte(name);
    }
    // A shorter reply leaves the missing device-specific bytes at 0.
    for (int element = 0; element < kDeviceSpecificBytes; ++element) {
        image[at++] = PageByteAt(kDeviceSpecific, element);
    }
    return image;
}

void StatusModel::Refresh() {
    CHartDevice* device = CHartDevice::GetInstance(true);
    // Errors go to the device object's own box; the page shows what the block then holds.
    CmdCtrlBlock block(false, 1, 1);
    if (!Offline()) {
        device->SendHartCmd(kReadAdditionalStatus, &block, kNoSubCommand);
    }
    // Offline is tested again: the server's abort may have switched to it during the read.
    const std::uint8_t deviceStatus =
        Offline() ? m_offlineDeviceStatus()
                  : static_cast<std::uint8_t>(block.m_RspWord & kDeviceStatusMask);
    const StatusImage image = ReadImage(deviceStatus);
    if (image != m_shown) {
        m_shown = image;
        m_view.LayoutCurrentTab(false);
    }
    {
        const kv::appkit::HartLockGuard lock(kv::appkit::g_hartLock);
        device->SendHartCmd(kReadUniqueId, &block, kNoSubCommand);
    }
    const int count = static_cast<int>(PageInteger("config_change_count"));
    if (count != m_shownCount) {
        m_shownCount = count;
        m_view.ShowChangeCount(count);
    }
}

}  // namespace kv::pallas
