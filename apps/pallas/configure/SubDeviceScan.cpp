/*
 * Has the adapter list its sub-devices and turns the numbered variables into table rows. Run polls
 * for the list, takes the count, reads the identities and only then builds the rows, because each
 * step uses variables the one before it filled. SubDeviceRows sends nothing itself. The pump hook
 * runs while the HART lock is held.
 */
#include "configure/SubDeviceScan.h"

#include "configure/ConfigureModel.h"
#include "configure/ConfigureValues.h"
#include "hart/HartLock.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "status/PageValues.h"

namespace kv::pallas {

namespace {

constexpr auto kScanPollWait = std::chrono::milliseconds{2000};
constexpr std::uint8_t kHighestListedAddress = 64;
constexpr std::int64_t kOwnManufacturer = 101;
// Keeps the low byte of the device type, so 0x1234 would show as 52.
constexpr std::int64_t kTypeMask = 0xFF;

// The variables are numbered from 1, so the third tag is "subdev_id1_dev_tag_3".
std::string Name(const char* name, std::uint32_t i) {
    return kv::hartcmds::StringPrintf("%s_%u", name, i);
}

std::string ScanNumberText(std::int64_t value) {
    return std::to_string(value);
}

}  // namespace

std::vector<SubDeviceRow> SubDeviceRows(std::uint32_t count) {
    std::vector<SubDeviceRow> rows;
    for (std::uint32_t i = 1; i <= count; ++i) {
        const std::uint8_t polling = PageByte(Name("subdev_id1_polling_address", i).c_str());
        // A skipped sub-device still uses up its number: with addresses 5, 70 and 7 the rows are
        // numbered 1 and 3.
        if (polling > kHighestListedAddress) {
            continue;
        }
        const std::int64_t manufacturer = PageInteger(Name("subdev_id1_manuf_id", i).c_str());
        // The values must stay in the order of kSubDeviceColumns, since a row is a plain array.
        rows.push_back(
            {ScanNumberText(i), TrimRight(PageText(Name("subdev_id1_dev_tag", i).c_str())),
             TrimRight(PageText(Name("subdev_id1_long_tag", i).c_str())), ScanNumberText(polling),
             manufacturer == kOwnManufacturer ? "Brokmar" : ScanNumberText(manufacturer),
             ScanNumberText(PageInteger(Name("subdev_id1_dev_type", i).c_str()) & kTypeMask),
             ScanNumberText(PageInteger(Name("subdev_id1_dev_id", i).c_str())),
             ScanNumberText(PageByte(Name("subdev_id1_univ_cmd_rev", i).c_str()))});
    }
    return rows;
}

std::vector<SubDeviceRow> SubDeviceScan::Run() {
    // One hold for the whole scan: handlers served in between take the lock again on this thread.
    kv::appkit::HartLockGuard lock(kv::appkit::g_hartLock);
    CmdCtrlBlock block(false, 0, 0);
    const bool listed = PollSubDeviceList(block, [this](int command) {
        if (command == 133) {
            // The pump between the two waits serves the windows halfway through the 4 seconds.
            WaitThrough(wait, kScanPollWait);
            pump();
            WaitThrough(wait, kScanPollWait);
        }
        pump();
    });
    if (!listed) {
        // The adapter may be halfway through its list: an empty table and the failure told.
        lock.Unlock();
        // The lock is given up first so that it is not held while the failure is told.
        ShowCommandFailure(block);
        return {};
    }
    const std::uint32_t count = PageByte("sub_device_count");
    ReadSubDeviceIdentities(block, count, [this](bool) { pump(); });
    return SubDeviceRows(count);
}

}  // namespace kv::pallas
