/*
 * Builds the Status page from one constant table of fault bits. The lamp list and the box layout
 * both walk that table in the same order, so lamp number i of the layout is entry i of the list.
 * The options add the byte names, the period and callbacks that look up bound bytes by name when
 * called. The factory at the end joins layout and options into the shared grid page.
 */
#include "status/Jvp1Status.h"

#include <QMenu>
#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "dialogs/Jvp1ModeChoices.h"
#include "hart/TableCommand.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "startup/Jvp1Globals.h"
#include "status/LampColors.h"
#include "status/LampGridPage.h"

namespace kv::jvp {

namespace jvp1_status {

using kv::appkit::StatusLamp;

constexpr auto kStatusPeriod = std::chrono::milliseconds{5000};

// One lamp: bit `bit` of fault byte `byte` lights it in the colour `lit`, otherwise it is green.
// The row {1, 4} watches bit 4 of FaultCode2.
struct Jvp1StatusRow {
    const char* group;
    const char* label;
    std::size_t byte;  // 0 for FaultCode1
    int bit;
    std::uint32_t lit = kv::appkit::kLampRed;
};

// Keeps the latched rows apart from the other circuit rows; the layout replaces it as the title,
// so the user reads "Circuit" over both boxes.
constexpr char kLatches[] = "Circuit (latches)";
constexpr char kCircuit[] = "Circuit";

// The lamps in the page's order; the latched faults have a "Circuit" box of their own.
constexpr std::array<Jvp1StatusRow, kStatusLampCount> kStatusRows = {{
    {"Operations", "Reset", 1, 4, kv::appkit::kLampYellow},
    {"Operations", "Position Error ", 0, 0},
    {"Operations", "Bias Out of Range", 1, 0},
    {"Operations", "Find Stops Failed", 1, 7},
    {"Operations", "Calibrate Failed", 2, 7},
    {"Operations", "Standard Diagnostic Failed", 3, 1},
    {"Communications", "Hart Error", 1, 2},
    {"Firmware", "Self Check Error", 1, 1},
    {"Firmware", "Software Error", 1, 3},
    {"Firmware", "Data Overrun", 1, 6},
    {kLatches, "Position Error Latch", 3, 0},
    {kLatches, "Position Sensor Fault Latch", 2, 2},
    {kLatches, "Pressure Sensor Fault Latch", 2, 3},
    {kLatches, "Reference Voltage Error Latch", 2, 4},
    {kLatches, "Circuit Temperature Fault Latch", 2, 5},
    {kCircuit, "IP Voltage Error", 0, 3},
    {kCircuit, "Position Sensor Fault", 0, 4},
    {kCircuit, "Signal Sensor Fault", 0, 6},
    {kCircuit, "Pressure Sensor Fault", 0, 5},
    {kCircuit, "Reference Voltage Error", 0, 7},
    {kCircuit, "Circuit Temperature Fault", 2, 0},
    {kCircuit, "System EEPROM Fault", 2, 1},
    {kCircuit, "Watchdog Timer Timeout", 2, 6},
}};

}  // namespace jvp1_status

using namespace jvp1_status;

std::vector<StatusLamp> Jvp1StatusLamps() {
    std::vector<StatusLamp> lamps;
    lamps.reserve(kStatusRows.size());
    for (const Jvp1StatusRow& row : kStatusRows) {
        lamps.push_back({row.byte, row.bit, row.lit, kv::appkit::kLampGreen});
    }
    return lamps;
}

kv::appkit::LampGridLayout Jvp1StatusLayout(std::function<void(QMenu& menu)> buildMenu) {
    kv::appkit::LampGridLayout layout;
    layout.columns = {QString()};
    for (std::size_t i = 0; i < kStatusRows.size(); ++i) {
        const Jvp1StatusRow& row = kStatusRows[i];
        // The index must be the row's position in the table, because Jvp1StatusLamps numbers the
        // lamps the same way.
        kv::appkit::LampGridRow shown{row.group, 0, row.label, {static_cast<int>(i)}};
        if (std::string_view(row.group) == kLatches) {
            shown.title = kCircuit;
        }
        layout.rows.push_back(shown);
    }
    layout.note = QStringLiteral("Available in Manual and Operating Modes");
    layout.clearButtons = {QStringLiteral("Clear Faults")};
    layout.buildMenu = std::move(buildMenu);
    return layout;
}

kv::appkit::LampGridOptions Jvp1StatusOptions(std::function<int()> displayedMode) {
    kv::appkit::LampGridOptions options;
    // Counts from 1 while the rows count from 0: byte 0 becomes FaultCode1 and byte 3 becomes
    // FaultCode4. The order of the pushes is the mapping.
    for (int i = 1; i <= 4; ++i) {
        options.byteNames.push_back("FaultCode" + std::to_string(i));
    }
    options.lamps = Jvp1StatusLamps;
    options.clears = {{std::string(), -1}};
    options.clearAllowed = [] { return ClearFaultsAllowed(*BoundBytes("Mode")); };
    options.caption = kProgramTitle;
    options.timerId = kStatusTimer;
    options.period = kStatusPeriod;
    options.displayCode = std::move(displayedMode);
    options.readByte = [](const std::string& name) { return *BoundBytes(name); };
    options.send = kv::appkit::SendTableCommand;
    return options;
}

kv::appkit::LampGridPage* CreateJvp1StatusPage(Jvp1StatusLinks links) {
    // Created without a parent, so the caller has to place it in a widget tree or delete it. The
    // two callbacks are moved out of different members of `links`, so the order in which the
    // arguments are evaluated does not matter.
    auto* page = new kv::appkit::LampGridPage(QStringLiteral("Status"),
                                              Jvp1StatusLayout(std::move(links.buildMenu)),
                                              Jvp1StatusOptions(std::move(links.displayedMode)));
    page->setObjectName(QStringLiteral("statusPage"));
    return page;
}

}  // namespace kv::jvp
