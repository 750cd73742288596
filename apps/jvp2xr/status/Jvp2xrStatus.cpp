/*
 * Describes the status page as data for the shared lamp grid. One row table yields both the layout
 * and the lamps, and the two are joined by index alone: row r owns lamp 2r for the current fault
 * and 2r + 1 for its history. The lamps' byte numbers count into the name list built in
 * Jvp2xrStatusOptions, six FaultCode names followed by six FaultHistory names. The three pressure
 * rows change bits and labels with the sensor option, which is looked up again whenever the grid
 * asks for them.
 */
#include "status/Jvp2xrStatus.h"

#include <array>
#include <string>
#include <utility>

#include "helpers/Jvp2xrCommandRules.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/rc/ProgramTexts.h"
#include "monitor/Jvp2xrMonitorModel.h"
#include "startup/Jvp2xrGlobals.h"

namespace kv::jvp2xr {

namespace {

using kv::appkit::StatusLamp;

// Index 4 in the name list is "FaultCode5", the byte that the three pressure rows use.
constexpr std::size_t kStatusLabelByte = 4;      // the byte that carries the pressure labels
constexpr std::size_t kStatusHistoryOffset = 6;  // history bytes follow the six current ones

// The byte index counts from 0 within the current bytes; the history lamp adds
// kStatusHistoryOffset. A nonzero labelId marks a row whose label can be replaced, here the
// pressure rows.
struct StatusRowBits {
    const char* group;
    const char* label;
    std::size_t byte;  // 0 for FaultCode1 / FaultHistory1
    int bit;
    bool labelEnabled = true;
    bool hidden = false;
    int labelId = 0;
};

// Rows in the page's order; the three pressure rows (kStatusPressureRow..+2) take their bits by
// sensor.
constexpr std::size_t kStatusPressureRow = 29;
// Position matters: kStatusResetRow and kStatusPressureRow are indexes into this table, so
// inserting a row above either one means moving that constant too. The bits written in the
// pressure rows are not used for lamps, because Jvp2xrStatusLamps takes theirs from the arrays
// below.
const std::array<StatusRowBits, 39> kStatusRows = {{
    {"Operation", "Low Power", 0, 1},
    {"Operation", "Reset", 0, 0},
    {"Operation", "Position Error", 0, 4},
    {"Operation", "Marginal Power", 0, 7},
    {"Operation", "", 0, 5, true, true},
    {"Operation", "Bias Out of Range", 2, 0},
    {"Operation", "Auto Tune Failed", 1, 2},
    {"Operation", "Find Stops Failed", 1, 1},
    {"Operation", "Calibrate Failed", 1, 0},
    {"Operation", "Std Diagnostic Failed", 1, 3},
    {"Operation", "Ext Diagnostic Failed", 1, 4},
    {"Operation", "Air Supply Low", 0, 3},
    {"Operation", "Actuator Error", 0, 2},
    {"Firmware", "Hart Abort", 1, 5},
    {"Firmware", "Self Check Error", 5, 6},
    {"Firmware", "Software Error", 5, 7},
    {"Firmware", "Reserved", 5, 5, false},
    {"Firmware", "NVM Checksum Error", 3, 0},
    {"Firmware", "RAM Checksum Error", 3, 1},
    {"Firmware", "Flash Checksum Error", 3, 2},
    {"Firmware", "Stack Error", 3, 3},
    {"Firmware", "Factory Mode Fault", 3, 4},
    {"Firmware", "NVM Test Error", 3, 5},
    {"Firmware", "Keypad Fault", 0, 6},
    {"Circuit", "Ref Voltage Fault", 4, 0},
    {"Circuit", "Position Sensor Fault", 4, 1},
    {"Circuit", "Current Sensor Fault", 4, 2},
    {"Circuit", "Reserved", 4, 4, false},
    {"Circuit", "Temperature  Sensor Fault", 4, 3},
    {"Circuit", "Actuator Pressure 1 Fault", 4, 6, true, false, kPressureLabel1},
    {"Circuit", "Actuator Pressure 2 Fault", 4, 5, true, false, kPressureLabel2},
    {"Circuit", "Supply Pressure Sensor Fault", 4, 7, true, false, kPressureLabel3},
    {"Circuit", "I/P Pressure Sensor Fault", 5, 0},
    {"Circuit", "Atmospheric Pressure Fault", 5, 1},
    {"Circuit", "Reserved", 5, 2, false},
    {"Circuit", "NVM Write Fault", 5, 3},
    {"Circuit", "IRQ Fault", 5, 4},
    {"Circuit", "IP Out of Range", 2, 1},
    {"Circuit", "Reserved", 2, 2, false},
}};

// The pressure rows' bits of FaultCode5 / FaultHistory5: {current, history} per row.
using StatusPressureBits = std::array<std::array<int, 2>, 3>;
// The history bit is not always the current one: with two sensors the first pressure row uses bit
// 6 of FaultCode5 but bit 7 of FaultHistory5.
constexpr StatusPressureBits kStatusDualBits = {{{6, 7}, {5, 6}, {7, 5}}};
constexpr StatusPressureBits kStatusSingleBits = {{{5, 5}, {7, 6}, {6, 7}}};

// Index of the "Reset" row, which lights yellow where the other rows light red.
constexpr std::size_t kStatusResetRow = 1;

}  // namespace

// Pushes the current lamp and then the history lamp of each row, the order the layout's indexes
// rely on. Row 29 gives lamps 58 and 59: with two sensors byte 4 bit 6 and byte 10 bit 7, with a
// single sensor bit 5 of both bytes.
std::vector<StatusLamp> Jvp2xrStatusLamps(bool singleSensor) {
    const StatusPressureBits& pressure = singleSensor ? kStatusSingleBits : kStatusDualBits;
    std::vector<StatusLamp> lamps;
    lamps.reserve(kStatusLampCount);
    for (std::size_t r = 0; r < kStatusRows.size(); ++r) {
        const StatusRowBits& row = kStatusRows[r];
        const bool pressureRow =
            r >= kStatusPressureRow && r < kStatusPressureRow + pressure.size();
        const std::uint32_t lit =
            r == kStatusResetRow ? kv::appkit::kLampYellow : kv::appkit::kLampRed;
        for (std::size_t column = 0; column < 2; ++column) {
            const int bit = pressureRow ? pressure[r - kStatusPressureRow][column] : row.bit;
            lamps.push_back(
                {row.byte + column * kStatusHistoryOffset, bit, lit, kv::appkit::kLampGreen});
        }
    }
    return lamps;
}

// With a single sensor the second pressure row stays in the grid as "Reserved", so the lamp count
// and the indexes do not depend on the option.
std::vector<kv::appkit::StatusLabel> Jvp2xrPressureLabels(bool singleSensor) {
    if (singleSensor) {
        return {{kPressureLabel1, "Actuator Pressure Fault", true},
                {kPressureLabel2, "Reserved", false},
                {kPressureLabel3, "Supply Pressure Sensor Fault", true}};
    }
    return {{kPressureLabel1, "Actuator Pressure 1 Fault", true},
            {kPressureLabel2, "Actuator Pressure 2 Fault", true},
            {kPressureLabel3, "Supply Pressure Sensor Fault", true}};
}

// The option sits in the second byte of "OptionConfig". It is read on each call, so a newly read
// configuration takes effect without rebuilding the page.
bool Jvp2xrSingleSensor() {
    return (BoundBytes("OptionConfig")[1] & kSingleSensorBit) != 0;
}

kv::appkit::LampGridLayout Jvp2xrStatusLayout(std::function<void()> help) {
    kv::appkit::LampGridLayout layout;
    layout.columns = {QStringLiteral("C"), QStringLiteral("H")};
    for (std::size_t r = 0; r < kStatusRows.size(); ++r) {
        const StatusRowBits& row = kStatusRows[r];
        // Row 5, for example, points at lamps 10 and 11. Hidden rows are added as well; leaving
        // one out here alone would not shift the others, but its lamps would have no row.
        const int c = static_cast<int>(2 * r);
        layout.rows.push_back(
            {row.group, row.labelId, row.label, {c, c + 1}, row.labelEnabled, row.hidden});
    }
    layout.note = QStringLiteral("C -- Current    H -- History");
    layout.clearButtons = {QStringLiteral("Clear Current Faults"),
                           QStringLiteral("Clear All Faults")};
    layout.helpText = QString::fromStdString(std::string(kv::rc::ProgramText("sCL5_23")));
    layout.help = std::move(help);
    return layout;
}

kv::appkit::LampGridOptions Jvp2xrStatusOptions(std::function<int()> displayCode) {
    kv::appkit::LampGridOptions options;
    // The nesting fixes the byte numbers: FaultCode1 to 6 become 0 to 5 and FaultHistory1 to 6
    // become 6 to 11, which is what kStatusHistoryOffset counts on.
    for (const char* prefix : {"FaultCode", "FaultHistory"}) {
        for (int i = 1; i <= 6; ++i) {
            options.byteNames.push_back(prefix + std::to_string(i));
        }
    }
    // Given as functions, like the labels below, so the sensor option is tested when the grid
    // calls them and not when the options are built, before the device has been read.
    options.lamps = [] { return Jvp2xrStatusLamps(Jvp2xrSingleSensor()); };
    options.labelByte = kStatusLabelByte;
    options.labels = [] { return Jvp2xrPressureLabels(Jvp2xrSingleSensor()); };
    // Same order as the layout's clearButtons: current faults first, then all.
    options.clears = {{kClearCurrentQuestion, 0}, {kClearAllQuestion, 1}};
    options.caption = kProgramTitle;
    options.displayCode = std::move(displayCode);
    // BoundBytes throws for a name the store lacks, so each entry of byteNames must be a bound
    // name.
    options.readByte = [](const std::string& name) { return *BoundBytes(name); };
    options.writeByte = [](const std::string& name, std::uint8_t value) {
        *BoundBytes(name) = value;
    };
    options.send = [](int command, CmdCtrlBlock& block) {
        Jvp2xrMonitorModel::Send(command, block);
    };
    return options;
}

}  // namespace kv::jvp2xr
