/*
 * Checks the rules that decide whether a device list command may go ahead: a refusal while an
 * application runs, a refusal by user level, and the enabled state of a menu item by level, line
 * mode and row. A refusal is an optional text, where a value is the message to show and nothing
 * means that the command may run. The tests walk through tables of cases with plain settings and
 * rows and need no line or window.
 */
#include "core/DeviceListGuards.h"

#include <gtest/gtest.h>

#include "core/DeviceList.h"
#include "core/LauncherSettings.h"
#include "core/LauncherTexts.h"

namespace kv::launcher {
namespace {

// HART server mode lifts the refusal for Select, Re-Scan and Mux Reset, but Set Options and Mux
// Setup stay refused in it.
TEST(DeviceListGuardsTest, RefusalsWhileAnApplicationRuns) {
    // Select and Re-Scan answer with the text looked up through LauncherText, the other commands
    // with the constant kModuleRunningText, so the table keeps the two apart.
    const std::string moduleRunning(LauncherText(text::kModuleRunning));
    const struct {
        const char* name;
        GuardedCommand command;
        bool hartServer;
        std::optional<std::string> want;
    } cases[] = {
        {"Select", GuardedCommand::Select, false, moduleRunning},
        {"Select, HART server", GuardedCommand::Select, true, std::nullopt},
        {"Re-Scan", GuardedCommand::ReScan, false, moduleRunning},
        {"Re-Scan, HART server", GuardedCommand::ReScan, true, std::nullopt},
        {"Mux Reset", GuardedCommand::MuxReset, false, kModuleRunningText},
        {"Mux Reset, HART server", GuardedCommand::MuxReset, true, std::nullopt},
        {"Set Options", GuardedCommand::SetOptions, true, kModuleRunningText},
        {"Mux Setup", GuardedCommand::MuxSetup, true, kModuleRunningText},
        {"Burst", GuardedCommand::BurstModeControl, false, kModuleRunningText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GuardRefusal(c.command, true, c.hartServer), c.want);
        // The same command with no application running must pass, whatever the HART server flag
        // says.
        EXPECT_EQ(GuardRefusal(c.command, false, c.hartServer), std::nullopt);
    }
}

// The handlers refuse what the menus grey by level, whatever else allows it.
TEST(DeviceListGuardsTest, LevelRefusalsOfTheHandlers) {
    LauncherSettings settings;
    const GuardedCommand limited[] = {GuardedCommand::BurstModeControl, GuardedCommand::MuxSetup,
                                      GuardedCommand::MuxReset};
    const GuardedCommand unlimited[] = {GuardedCommand::Select, GuardedCommand::ReScan,
                                   GuardedCommand::SetOptions};
    // Levels 0 and 1 are the two sides of the limit, and 9 stands for the levels above: the
    // limited commands are refused at 0 and pass at 1 and 9.
    for (const std::uint8_t level : {0, 1, 9}) {
        SCOPED_TRACE(static_cast<int>(level));
        settings.userLevel = level;
        for (const GuardedCommand command : limited) {
            EXPECT_EQ(LevelRefusal(command, settings),
                      level == 0 ? std::optional<std::string>(kLevelRefusedText) : std::nullopt);
        }
        for (const GuardedCommand command : unlimited) {
            EXPECT_EQ(LevelRefusal(command, settings), std::nullopt);
        }
    }
}

TEST(DeviceListGuardsTest, MenuItemsByLevelLineAndRow) {
    // The first two rows are adapters, for which burst control stays off even at level 9. The
    // offline row names nearly the same maker and type as the first but has node 93 and id 0, and
    // it does get burst control.
    const DeviceRow pallas{"P", "", " 00 00 00 00   ", "Brokmar ", "Pallas", "5"};
    const DeviceRow lancet{"L", "", " 00 00 00 01   ", "Harrowgate", "LANCET", "6"};
    const DeviceRow other{"O", "", " 00 00 00 02   ", "Rosemont", "005", "7"};
    const DeviceRow offline{"PALLAS", "", " 93 00 00 00   ", "Brokmar", "PALLAS", "0"};
    // A null row stands for no selection. Burst control needs a level above 0, a line that is not
    // offline and a row that is no adapter. Mux setup depends on the line mode: at the same level
    // 9 it is off on a modem and on for a multiplexer.
    const struct {
        const char* name;
        int command;
        std::uint8_t level;
        LineMode mode;
        const DeviceRow* row;
        bool want;
    } cases[] = {
        {"options always", kSetOptionsCommand, 0, LineMode::Offline, nullptr, true},
        {"burst at level 0, no row", kBurstModeCommand, 0, LineMode::Modem, nullptr, false},
        // The level rule holds over the row rule: a level-0 user never reaches commands 108/109.
        {"burst at level 0, other row", kBurstModeCommand, 0, LineMode::Modem, &other, false},
        {"burst at level 0, offline entry", kBurstModeCommand, 0, LineMode::Modem, &offline, false},
        {"burst at level 1, other row", kBurstModeCommand, 1, LineMode::Modem, &other, true},
        {"burst for an adapter", kBurstModeCommand, 9, LineMode::Modem, &pallas, false},
        {"burst for the other adapter", kBurstModeCommand, 9, LineMode::Modem, &lancet, false},
        {"burst for an offline entry", kBurstModeCommand, 9, LineMode::Modem, &offline, true},
        {"burst offline", kBurstModeCommand, 9, LineMode::Offline, &other, false},
        {"mux setup on a modem", kMuxSetupCommand, 9, LineMode::Modem, nullptr, false},
        {"mux setup on a mux", kMuxSetupCommand, 9, LineMode::Multiplexer, &other, true},
        {"mux reset at level 0", kMuxResetCommand, 0, LineMode::Multiplexer, &other, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LauncherSettings settings;
        settings.userLevel = c.level;
        settings.lineMode = c.mode;
        EXPECT_EQ(DeviceListItemEnabled(c.command, settings, c.row), c.want);
    }
}

}  // namespace
}  // namespace kv::launcher
