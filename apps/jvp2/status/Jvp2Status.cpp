/*
 * Builds the Status page from one constant table in which each row names a lamp's box, label,
 * fault byte and bit. The lamp list and the page's rows are both made from it in the same order,
 * so a row's index is also its lamp's index. The options add what the table does not hold: the
 * byte names, the lamp that follows a value, the clear command, the timer and the functions that
 * read and send. CreateJvp2StatusPage joins layout and options into the page.
 */
#include "status/Jvp2Status.h"

#include <QString>
#include <array>
#include <string>
#include <utility>

#include "hart/TableCommand.h"
#include "helpers/Jvp2Bound.h"
#include "kv/rc/ProgramTexts.h"
#include "monitor/Jvp2MonitorDisplay.h"
#include "settings/CKvHelp.h"
#include "sheet/Jvp2SheetRoutines.h"
#include "startup/Jvp2Globals.h"
#include "status/LampColors.h"
#include "status/LampGridPage.h"

namespace kv::jvp2 {

namespace jvp2_status {

using kv::appkit::kLampRed;
using kv::appkit::kLampYellow;

constexpr auto kStatusPeriod = std::chrono::milliseconds{4000};
constexpr float kLowPowerMa = 3.8F;
// This and kConfigChangedLamp are indexes into kStatusRows, so inserting, removing or moving a row
// before either of them means changing the number too.
constexpr std::size_t kLowPowerLamp = 0;
constexpr std::size_t kConfigChangedLamp = 9;

// The fault bytes in the order the lamp table counts them.
enum Byte : std::size_t { F1, F2, F3, F4, H1, H2, H3, H4 };

struct Jvp2StatusRow {
    const char* group;
    const char* label;
    // Position in the byte names that Jvp2StatusOptions lists: F4 is 3 and means FaultCode4, H2 is
    // 5 and means FaultHistory2.
    std::size_t byte;
    int bit;
    // A row that gives no colour lights red.
    std::uint32_t lit = kLampRed;
};

constexpr char kOperation[] = "Operation";
constexpr char kCommunications[] = "Communications";
constexpr char kFirmware[] = "Firmware";
constexpr char kCircuit[] = "Circuit";

// The lamps in the page's order; "Low Power" follows "Sig", not a bit.
constexpr std::array<Jvp2StatusRow, kStatusLampCount> kStatusRows = {{
    {kOperation, "Low Power", F1, 0},
    {kOperation, "Reset", F2, 6, kLampYellow},
    {kOperation, "Position Error", F1, 4},
    {kOperation, "Bias Out of Range", F3, 2},
    {kOperation, "Auto Tune Failed", F4, 4},
    {kOperation, "Find Stops Failed", F4, 0},
    {kOperation, "Calibrate Failed", F4, 1},
    {kOperation, "Standard Diagnostic Failed", F4, 2},
    {kOperation, "Ext Diagnostic Failed", F4, 3},
    {kOperation, "Configuration Changed", F4, 5},
    {kOperation, "Actuator Error1 (air loss or endpoint change)", F4, 6, kLampYellow},
    {kCommunications, "Hart Error", F3, 3},
    {kCommunications, "Hart Abort", F3, 4},
    {kFirmware, "Self Check Error", F1, 6},
    {kFirmware, "Software Error", F1, 7},
    {kFirmware, "Checksum Error", H2, 7},
    {kFirmware, "Data Overrun", F1, 5},
    {kFirmware, "System EEPROM Fault", H2, 0},
    {kCircuit, "A/D Full Scale Fault", H1, 0},
    {kCircuit, "A/D Zero Fault", H1, 3},
    {kCircuit, "Position Sensor Fault", H3, 0},
    {kCircuit, "Signal Sensor Fault", H3, 1},
    {kCircuit, "A/D Full Scale Pos Sensor Fault", H1, 1},
    {kCircuit, "A/D Temperature Fault", H1, 2},
    {kCircuit, "System Temperature Fault", H2, 1},
    {kCircuit, "System Stack Fault", H2, 2},
    {kCircuit, "System Interrupt Fault", H2, 3},
    {kCircuit, "System IP High", H2, 4},
    {kCircuit, "System IP Low", H2, 5},
}};

}  // namespace jvp2_status

using namespace jvp2_status;

std::vector<kv::appkit::StatusLamp> Jvp2StatusLamps() {
    std::vector<kv::appkit::StatusLamp> lamps;
    lamps.reserve(kStatusRows.size());
    for (const Jvp2StatusRow& row : kStatusRows) {
        lamps.push_back({row.byte, row.bit, row.lit, kv::appkit::kLampGreen});
    }
    return lamps;
}

kv::appkit::LampGridLayout Jvp2StatusLayout(std::uint16_t firmware, std::function<void()> help) {
    kv::appkit::LampGridLayout layout;
    layout.columns = {QString()};
    for (std::size_t i = 0; i < kStatusRows.size(); ++i) {
        const Jvp2StatusRow& row = kStatusRows[i];
        // Row i shows exactly one lamp, the one at index i of Jvp2StatusLamps.
        kv::appkit::LampGridRow shown{row.group, 0, row.label, {static_cast<int>(i)}};
        // Older firmware does not report a changed configuration.
        shown.hidden = i == kConfigChangedLamp && firmware < kFirmwareConfigChanged;
        // A hidden row is still added, so the rows after it keep their indexes. Firmware 10201
        // hides row 9 and 10202 shows it.
        layout.rows.push_back(shown);
    }
    layout.clearButtons = {QStringLiteral("Clear Faults")};
    layout.helpText = QString::fromUtf8(kv::rc::ProgramText("sCL5_23").data());
    layout.help = std::move(help);
    return layout;
}

kv::appkit::LampGridOptions Jvp2StatusOptions(std::function<int()> displayState) {
    kv::appkit::LampGridOptions options;
    // The order must match the Byte enum: the four fault codes take indexes 0 to 3 and the four
    // histories 4 to 7. Swapping the kinds would make each lamp read the other kind's byte.
    for (const char* kind : {"FaultCode", "FaultHistory"}) {
        for (int i = 1; i <= 4; ++i) {
            options.byteNames.push_back(kind + std::to_string(i));
        }
    }
    options.lamps = Jvp2StatusLamps;
    options.valueLamps = {{kLowPowerLamp, "Sig", kLowPowerMa}};
    options.clears = {{kClearFaultsQuestion, -1}};
    options.caption = kProgramTitle;
    options.timerId = kStatusTimer;
    options.period = kStatusPeriod;
    options.noAnswerDisplay = kNoCommState;
    options.displayCode = std::move(displayState);
    // The readers look the variable up by name at each call, so they see what the last command
    // stored and not a copy from the page's creation.
    options.readByte = [](const std::string& name) { return Bound<std::uint8_t>(name); };
    options.readValue = [](const std::string& name) { return Bound<float>(name); };
    options.send = kv::appkit::SendTableCommand;
    return options;
}

kv::appkit::LampGridPage* CreateJvp2StatusPage(std::function<int()> displayState) {
    // The page is created without a parent, so the caller has to take it over. The firmware number
    // is read once here: a page made while it is still 0 hides "Configuration Changed" and keeps
    // it hidden when the number changes later.
    auto* page = new kv::appkit::LampGridPage(
        QStringLiteral("Status"),
        Jvp2StatusLayout(Jvp2().firmwareNumber, [] { CKvHelp::Instance()->ShowHelp(kStatusHelp); }),
        Jvp2StatusOptions(std::move(displayState)));
    page->setObjectName(QStringLiteral("statusPage"));
    return page;
}

}  // namespace kv::jvp2
