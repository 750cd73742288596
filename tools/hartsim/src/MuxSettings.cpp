/*
 * Stores, checks and writes the settings of a simulated multiplexer. WriteSettings takes the
 * request bytes in the order given by a SettingWrite, passes each through CheckSetting and stores
 * them with MuxSettings::Set once the whole request has been accepted. ReadProtocol builds the
 * protocol reply on its own. Nothing here locks, so callers sharing a MuxSettings between threads
 * must hold their own lock.
 */
#include "kv/hartsim/MuxSettings.h"

#include <algorithm>
#include <vector>

#include "kv/hartsim/ByteReader.h"

namespace kv::hartsim {

namespace {

constexpr std::uint8_t kMaxMasterMode = 1;
constexpr std::uint8_t kMaxScanOperation = 1;
constexpr std::uint8_t kMaxSearchMethod = 2;
constexpr std::uint8_t kFirstScanCommand = 1;
constexpr std::uint8_t kLastScanCommand = 3;
constexpr std::uint8_t kMuxMinPreambles = 2;
constexpr std::uint8_t kMuxMaxPreambles = 20;

}  // namespace

std::uint8_t MuxSettings::Get(MuxSetting setting) const {
    switch (setting) {
        case MuxSetting::MasterMode:
            return masterMode;
        case MuxSetting::RetryCount:
            return retryCount;
        case MuxSetting::BusyRetryCount:
            return busyRetryCount;
        case MuxSetting::PreambleCount:
            return preambleCount;
        case MuxSetting::ScanOperation:
            return scanOperation;
        case MuxSetting::ScanCommand:
            return scanCommand;
        case MuxSetting::SearchMethod:
            return searchMethod;
    }
    // Reached for a value that matches no enumerator. A new MuxSetting needs a case here, in Set
    // and in CheckSetting; without one it reads as 0, is not stored and is refused.
    return 0;
}

// Stores the value without a range check; WriteSettings runs CheckSetting beforehand.
void MuxSettings::Set(MuxSetting setting, std::uint8_t value) {
    switch (setting) {
        case MuxSetting::MasterMode:
            masterMode = value;
            break;
        case MuxSetting::RetryCount:
            retryCount = value;
            break;
        case MuxSetting::BusyRetryCount:
            busyRetryCount = value;
            break;
        case MuxSetting::PreambleCount:
            preambleCount = value;
            break;
        case MuxSetting::ScanOperation:
            scanOperation = value;
            break;
        case MuxSetting::ScanCommand:
            scanCommand = value;
            break;
        case MuxSetting::SearchMethod:
            searchMethod = value;
            break;
    }
}

CommandResult ReadProtocol(std::optional<std::uint8_t> protocol) {
    // No protocol configured means the command is answered as if the device did not have it.
    if (!protocol) {
        return {kRcNotImplemented, {}};
    }
    return {kRcSuccess, {*protocol}};
}

std::uint8_t CheckSetting(MuxSetting setting, std::uint8_t value) {
    switch (setting) {
        case MuxSetting::MasterMode:
            return value <= kMaxMasterMode ? kRcSuccess : kRcInvalidSelection;
        case MuxSetting::ScanOperation:
            return value <= kMaxScanOperation ? kRcSuccess : kRcInvalidSelection;
        case MuxSetting::SearchMethod:
            return value <= kMaxSearchMethod ? kRcSuccess : kRcInvalidSelection;
        case MuxSetting::ScanCommand:
            // Unlike the other selections this one does not start at 0: 1 to 3 are accepted, while
            // 0 and 4 are refused.
            return value >= kFirstScanCommand && value <= kLastScanCommand ? kRcSuccess
                                                                           : kRcInvalidSelection;
        case MuxSetting::PreambleCount:
            // Preambles are a quantity, so the two ends have separate codes: 1 is too small, 2 and
            // 20 pass, 21 is too large.
            if (value < kMuxMinPreambles) {
                return kRcParameterTooSmall;
            }
            return value > kMuxMaxPreambles ? kRcParameterTooLarge : kRcSuccess;
        // Every byte value from 0 to 255 is a valid retry count.
        case MuxSetting::RetryCount:
        case MuxSetting::BusyRetryCount:
            return kRcSuccess;
    }
    return kRcInvalidSelection;
}

CommandResult WriteSettings(MuxSettings& settings, const SettingWrite& write,
                            std::span<const std::uint8_t> request) {
    ByteReader in(request);
    std::vector<std::uint8_t> values;
    // The smaller of the two sizes is used, so a count larger than the field table cannot index
    // past its end.
    const std::size_t count = std::min(write.count, write.fields.size());
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t value = in.U8();
        // The first refused value ends the request with its code. Nothing has been stored by then,
        // so a write takes effect completely or not at all.
        if (const std::uint8_t rc = CheckSetting(write.fields[i], value); rc != kRcSuccess) {
            return {rc, {}};
        }
        values.push_back(value);
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
        settings.Set(write.fields[i], values[i]);
    }
    return {kRcSuccess, write.echo ? values : std::vector<std::uint8_t>{}};
}

}  // namespace kv::hartsim
