/*
 * Carries the panel's entries to and from the device variables; those variables are the only state
 * its methods share. Show reads the variables alone, so fresh values need ReadFromDevice first. On
 * the way back ValidateEntries has to succeed with `store` set before WriteToDevice, which takes
 * no entries of its own. IsModified compares the same two sides without changing either.
 */
#include "configure/IOSystemModel.h"

#include <optional>

#include "configure/ConfigureValues.h"
#include "helpers/NumericEntry.h"
#include "status/PageValues.h"

namespace kv::pallas {

namespace {

constexpr char kMasterMode[] = "master_mode";
constexpr char kRetryCount[] = "retry_count";
constexpr char kScanOnPowerUp[] = "scan_on_power_up_enable_code";
constexpr char kScanStart[] = "start_poll_address";
constexpr char kScanEnd[] = "End_poll_address";
constexpr char kTimeSync[] = "sub_dev_time_sync_enable_code";
constexpr char kPollAddress[] = "PollingAddress";
constexpr int kToggleItems = 2;
constexpr long long kMinRetries = 2;
constexpr long long kMaxRetries = 5;
constexpr long long kHighestAddress = 63;

// The master mode list runs the other way round: the device's 1 is "Primary", index 0.
int MasterSelection(std::uint8_t value) {
    // 0 gives index 1 and any other byte index 0, so a byte of 5 also shows "Primary".
    return value == 0 ? 1 : 0;
}

std::uint8_t MasterValue(int selection) {
    return selection == 0 ? 1 : 0;
}

// Text that does not parse counts as a difference. The range is not looked at here: "99" simply
// differs from a stored 15, and ValidateEntries refuses it later.
bool NumberDiffers(const std::string& text, const char* variable) {
    const auto value = kv::devframework::ParseIntegerEntry(text);
    return !value || *value != PageByte(variable);
}

}  // namespace

IOSystemEntries IOSystemModel::Show() {
    IOSystemEntries e;
    e.masterMode = MasterSelection(PageByte(kMasterMode));
    e.retryCount = std::to_string(PageByte(kRetryCount));
    e.scanOnPowerUp = ListSelection(PageByte(kScanOnPowerUp), kToggleItems);
    e.scanStart = std::to_string(PageByte(kScanStart));
    e.scanEnd = std::to_string(PageByte(kScanEnd));
    e.timeSync = ListSelection(PageByte(kTimeSync), kToggleItems);
    e.pollAddress = std::to_string(PageByte(kPollAddress));
    return e;
}

void IOSystemModel::ReadFromDevice() {
    ReadSilently({{7}, {74}, {134}});
}

bool IOSystemModel::IsModified(const IOSystemEntries& e) {
    // A device value other than 0 and 1 shows "Primary" and counts as unchanged by it.
    const std::uint8_t master = PageByte(kMasterMode) != 0 ? 1 : 0;
    return MasterValue(e.masterMode) != master ||
           ListValue(e.scanOnPowerUp, kScanOnPowerUp) != PageByte(kScanOnPowerUp) ||
           ListValue(e.timeSync, kTimeSync) != PageByte(kTimeSync) ||
           NumberDiffers(e.retryCount, kRetryCount) || NumberDiffers(e.scanStart, kScanStart) ||
           NumberDiffers(e.scanEnd, kScanEnd) || NumberDiffers(e.pollAddress, kPollAddress);
}

bool IOSystemModel::ValidateEntries(const IOSystemEntries& e, bool store) {
    // The entries are checked one after another and the first bad one ends the check, so the user
    // deals with one entry at a time.
    const auto retries = ExchangeInteger(e.retryCount, kMinRetries, kMaxRetries);
    if (!retries) {
        return false;
    }
    const auto start = ExchangeInteger(e.scanStart, 0, kHighestAddress);
    if (!start) {
        return false;
    }
    const auto end = ExchangeInteger(e.scanEnd, 0, kHighestAddress);
    if (!end) {
        return false;
    }
    const auto poll = ExchangeInteger(e.pollAddress, 0, kHighestAddress);
    if (!poll) {
        return false;
    }
    // Needs both numbers parsed, hence after the single checks. Equal addresses pass: 5 to 5 scans
    // one address, while 10 to 9 is refused.
    if (*end < *start) {
        ShowPageWarning(kScanRangeMessage);
        return false;
    }
    if (!store) {
        return true;
    }
    // Storing starts only after the last check, so refused entries leave all the variables as they
    // were.
    SetConfigNumber(kMasterMode, MasterValue(e.masterMode));
    SetConfigNumber(kRetryCount, static_cast<double>(*retries));
    SetConfigNumber(kScanOnPowerUp, ListValue(e.scanOnPowerUp, kScanOnPowerUp));
    SetConfigNumber(kScanStart, static_cast<double>(*start));
    SetConfigNumber(kScanEnd, static_cast<double>(*end));
    SetConfigNumber(kTimeSync, ListValue(e.timeSync, kTimeSync));
    SetConfigNumber(kPollAddress, static_cast<double>(*poll));
    return true;
}

bool IOSystemModel::WriteToDevice() {
    return WriteShowingFailure({{6}, {87}, {88}, {135}});
}

}  // namespace kv::pallas
