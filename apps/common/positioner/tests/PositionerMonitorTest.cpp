/*
 * Checks the monitor page's plain functions by value: caption, limit markers, pressure slope and
 * readout, limits on a reading, and the routing of menu commands. Apart from the menu test, which
 * passes in an object that records the handler reached, each test compares returned values and
 * shares no state with the others.
 */
#include "positioner/PositionerMonitor.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace kv::appkit {
namespace {

TEST(PositionerMonitorTest, TheCaptionSaysOfflineOnce) {
    EXPECT_EQ(MonitorCaption("Orlent JVP2 - ", "FV-101", false), "Orlent JVP2 - FV-101");
    EXPECT_EQ(MonitorCaption("Orlent JVP2", "FV-101", true), "Orlent JVP2 FV-101 (Offline)");
    // The title already says Offline, so the suffix in brackets is left out.
    EXPECT_EQ(MonitorCaption("Orlent JVP2 - Offline ", "FV-101", true),
              "Orlent JVP2 - Offline FV-101");
}

TEST(PositionerMonitorTest, TheMarkersFollowTheirConfigurationBits) {
    const auto none = PositionLimitMarkers(0x00, 1.0F, 95.0F, 5.0F);
    for (const MonitorMarker& marker : none) {
        EXPECT_FALSE(marker.enabled);
    }
    // 0x8C is 0x80, 0x08 and 0x04 together. The checks with 0x08 alone show that it turns on the
    // second marker and not the third.
    const auto all = PositionLimitMarkers(0x8C, 1.0F, 95.0F, 5.0F);
    EXPECT_EQ(all[0], (MonitorMarker{true, 1.0F, 0x0000FF}));
    EXPECT_EQ(all[1], (MonitorMarker{true, 95.0F, 0xFF0000}));
    EXPECT_EQ(all[2], (MonitorMarker{true, 5.0F, 0xFF0000}));
    EXPECT_TRUE(PositionLimitMarkers(0x08, 0, 0, 0)[1].enabled);
    EXPECT_FALSE(PositionLimitMarkers(0x08, 0, 0, 0)[2].enabled);
}

TEST(PositionerMonitorTest, PressureSlopeAndTextByUnit) {
    EXPECT_FLOAT_EQ(NominalPressureSlope(7), 0.0002758F);
    // The slope for unit 12 is a hundred times that for unit 7; unit 0 gets the same slope as unit
    // 6.
    EXPECT_FLOAT_EQ(NominalPressureSlope(12), 0.02758F);
    EXPECT_FLOAT_EQ(NominalPressureSlope(6), 0.004F);
    EXPECT_FLOAT_EQ(NominalPressureSlope(0), 0.004F);
    // Unit 7 reads with three decimals, 2.0684 as 2.068, and unit 6 with one, 30.04 as 30.0.
    EXPECT_EQ(PressureReadout(2.0684F, 7), "2.068");
    EXPECT_EQ(PressureReadout(30.04F, 6), "30.0");
}

TEST(PositionerMonitorTest, AReplyIsLimitedToWhatThePageShows) {
    // NaN compares false with both limits, so a plain clamp would let it through; here it must
    // come out as the lower limit of each value.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const PositionerReading low = LimitPositionerReading({nan, nan, nan});
    EXPECT_EQ(low.pos, -100.0F);
    EXPECT_EQ(low.sig, 2.0F);
    EXPECT_EQ(low.pres, -100.0F);
    const PositionerReading high = LimitPositionerReading({250.0F, 45.0F, 1500.0F});
    EXPECT_EQ(high.pos, 200.0F);
    EXPECT_EQ(high.sig, 40.0F);
    EXPECT_EQ(high.pres, 1000.0F);
    const PositionerReading inside = LimitPositionerReading({50.0F, 12.0F, 30.0F});
    EXPECT_EQ(inside.pos, 50.0F);
    EXPECT_EQ(inside.sig, 12.0F);
    EXPECT_EQ(inside.pres, 30.0F);
}

// Each handler records its own name, so a command that lands in the wrong one is seen.
class RecordingMenuCommands final : public MonitorMenuCommands {
public:
    void OnFullOpen() override { calls.push_back("FullOpen"); }
    void OnFullClosed() override { calls.push_back("FullClosed"); }
    void OnCancelTransfer() override { calls.push_back("CancelTransfer"); }
    void OnReset() override { calls.push_back("Reset"); }
    void OnSaveJVPData() override { calls.push_back("Save"); }
    void OnRestoreJVPData() override { calls.push_back("Restore"); }

    std::vector<std::string> calls;
};

TEST(PositionerMonitorTest, EachMenuCommandReachesItsOwnHandler) {
    // The caller supplies the Restore id. With 32840 passed, 32825 must count as unknown.
    constexpr int kRestoreId = 32840;
    const struct {
        int id;
        const char* handler;  // null: not a menu command of the shared set
    } cases[] = {
        {monitor_ids::kIdFullOpen, "FullOpen"},
        {monitor_ids::kIdFullClosed, "FullClosed"},
        {monitor_ids::kIdCancelTransfer, "CancelTransfer"},
        {monitor_ids::kIdReset, "Reset"},
        {monitor_ids::kIdSaveJvpData, "Save"},
        {kRestoreId, "Restore"},
        {32825, nullptr},  // another program's Restore id
        {monitor_ids::kIdHelp, nullptr},
        {monitor_ids::kIdDetachTrend, nullptr},
        {monitor_ids::kIdReport, nullptr},
        {kMonitorMenuSeparator, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        RecordingMenuCommands commands;
        EXPECT_EQ(RunMonitorMenuCommand(commands, c.id, kRestoreId), c.handler != nullptr);
        // An id without a handler must return false and also leave the list empty.
        const std::vector<std::string> expected =
            c.handler != nullptr ? std::vector<std::string>{c.handler} : std::vector<std::string>{};
        EXPECT_EQ(commands.calls, expected);
    }
}

}  // namespace
}  // namespace kv::appkit
