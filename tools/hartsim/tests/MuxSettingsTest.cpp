/*
 * Checks which values a multiplexer setting accepts and how a write of several settings behaves.
 * CheckSetting is tested alone with a table of values around the limits. WriteSettings is then
 * given a SettingWrite, which lists the settings in the order of the request bytes, how many to
 * take and whether to echo them. Each write test starts from a fresh MuxSettings, so untouched
 * fields show their defaults.
 */
#include "kv/hartsim/MuxSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv::hartsim {
namespace {

// One value offered to one setting, with the response code it must get.
struct CheckCase {
    const char* name;
    MuxSetting setting;
    std::uint8_t value;
    std::uint8_t responseCode;
};

class MuxSettingCheckTest : public ::testing::TestWithParam<CheckCase> {};

// Settings that are a choice refuse a bad value with kRcInvalidSelection. The preamble count is a
// range and says which side was missed: 2 and 20 pass, 1 is too small, 21 too large.
TEST_P(MuxSettingCheckTest, TakesOnlyValuesTheSettingCanHave) {
    const CheckCase& c = GetParam();
    EXPECT_EQ(CheckSetting(c.setting, c.value), c.responseCode);
}

INSTANTIATE_TEST_SUITE_P(Cases, MuxSettingCheckTest,
                         ::testing::ValuesIn(std::vector<CheckCase>{
                             {"secondary_master", MuxSetting::MasterMode, 0, kRcSuccess},
                             {"master_mode_2", MuxSetting::MasterMode, 2, kRcInvalidSelection},
                             {"multidrop", MuxSetting::SearchMethod, 2, kRcSuccess},
                             {"search_method_3", MuxSetting::SearchMethod, 3, kRcInvalidSelection},
                             {"scanning_on", MuxSetting::ScanOperation, 1, kRcSuccess},
                             {"scan_operation_2", MuxSetting::ScanOperation, 2,
                              kRcInvalidSelection},
                             {"scan_command_1", MuxSetting::ScanCommand, 1, kRcSuccess},
                             {"scan_command_3", MuxSetting::ScanCommand, 3, kRcSuccess},
                             {"scan_command_0", MuxSetting::ScanCommand, 0, kRcInvalidSelection},
                             {"scan_command_5", MuxSetting::ScanCommand, 5, kRcInvalidSelection},
                             {"preambles_2", MuxSetting::PreambleCount, 2, kRcSuccess},
                             {"preambles_20", MuxSetting::PreambleCount, 20, kRcSuccess},
                             {"preambles_1", MuxSetting::PreambleCount, 1, kRcParameterTooSmall},
                             {"preambles_21", MuxSetting::PreambleCount, 21, kRcParameterTooLarge},
                             {"retries_0", MuxSetting::RetryCount, 0, kRcSuccess},
                             {"busy_retries_255", MuxSetting::BusyRetryCount, 255, kRcSuccess},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MuxSettingsTest, AWriteWithOneBadValueStoresNoneOfItsValues) {
    MuxSettings settings;
    // Byte 0 goes to MasterMode and byte 1 to SearchMethod; the last flag asks for no echo. Value
    // 0 is valid for the first and 7 is not for the second.
    const SettingWrite write{1, {MuxSetting::MasterMode, MuxSetting::SearchMethod}, 2, false};
    const std::vector<std::uint8_t> request{0, 7};
    const CommandResult result = WriteSettings(settings, write, request);
    EXPECT_EQ(result.responseCode, kRcInvalidSelection);
    // Still the default 1. Storing values while checking them would have left the valid 0 here, so
    // the whole request has to be checked first.
    EXPECT_EQ(settings.masterMode, 1);
    EXPECT_EQ(settings.searchMethod, 0);
}

TEST(MuxSettingsTest, AnEchoingWriteRepeatsWhatItStored) {
    MuxSettings settings;
    const SettingWrite write{1, {MuxSetting::RetryCount, MuxSetting::BusyRetryCount}, 2, true};
    // The third byte has no setting to go to: it must be neither stored nor echoed, and it doesn't
    // make the write fail.
    const std::vector<std::uint8_t> request{4, 9, 0xEE};
    const CommandResult result = WriteSettings(settings, write, request);
    EXPECT_EQ(result.responseCode, kRcSuccess);
    EXPECT_EQ(result.data, (std::vector<std::uint8_t>{4, 9}));
    EXPECT_EQ(settings.retryCount, 4);
    EXPECT_EQ(settings.busyRetryCount, 9);
}

TEST(MuxSettingsTest, AWriteNeverReadsMoreFieldsThanItCanName) {
    MuxSettings settings;
    // The count claims five fields but two settings are named, so the count alone must not drive
    // the loop.
    const SettingWrite write{1, {MuxSetting::RetryCount, MuxSetting::PreambleCount}, 5, true};
    // Five bytes match the claimed count, so a short request can't be what stops the write after
    // two.
    const std::vector<std::uint8_t> request{6, 8, 1, 1, 1};
    const CommandResult result = WriteSettings(settings, write, request);
    EXPECT_EQ(result.responseCode, kRcSuccess);
    EXPECT_EQ(result.data.size(), 2u);
    EXPECT_EQ(settings.preambleCount, 8);
}

}  // namespace
}  // namespace kv::hartsim
