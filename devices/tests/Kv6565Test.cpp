// Kv6565, the 38900 level transmitter's map: it loads from both forms, holds every name the
// transmitter's program looks up, and agrees with the simulated transmitter on every command,
// pair and canned command. The round trip is one table: the library builds each request, the
// real server sends it over a pseudo-terminal, the model answers from its own list, and the
// library unpacks the model's values.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "Level38900Model.h"
#include "MapRoundTrip.h"
#include "SimulatedLineFixture.h"
#include "device/CHartDevice.h"
#include "io/CHartIoLink.h"
#include "kv/devices/Level38900.h"
#include "kv/hartcmds/commands/CHartCannedCmdMap.h"
#include "kv/hartcmds/commands/CHartCmdMap.h"
#include "kv/hartcmds/commands/CHartCmdXmlLoader.h"

namespace kv::devframework::test {
namespace kv6565_test {

// The folder text comes from KV_DEVICES_FOLDER, which has to be defined when this file is built.
// The load test adds a file name to this path, while the round-trip fixture hands over the folder
// itself, so both take their map from the same place. A change here moves both at once.
std::filesystem::path Kv6565Folder() {
    return std::filesystem::path(KV_DEVICES_FOLDER);
}

// Every variable name the transmitter's program, its report and its dialogs look up.
const std::vector<std::string>& Kv6565Names() {
    // The lambda runs once, on the first call, and the static keeps the finished vector for the
    // rest of the run. Callers get a reference to that one vector, so it stays valid after the
    // return and costs no copy. Names added by the loops must go in before the lambda returns,
    // because the vector is const from then on.
    static const std::vector<std::string> names = [] {
        // These strings are lookup keys, so spaces, underscores and capitals are written exactly
        // as the map is expected to hold them: "TC Main Tempr" has spaces and "AMRTCompMain" has
        // none. Some names differ only by a prefix and are separate variables, such as "Output
        // Current LRV" and "AO1 Output Current LRV". Tidying a spelling here changes what is
        // looked up.
        std::vector<std::string> n{"A1FilterStatus",
                                   "A1FilterTimeConstant",
                                   "AMRLinearized",
                                   "AMROutput",
                                   "AMRRatio",
                                   "AMRTCompMain",
                                   "AMRTCompSensor",
                                   "AMRVoltage",
                                   "AO Channel Selector",
                                   "AO Sweep Param",
                                   "AO1 Output Current LRV",
                                   "AO1 Output Current URV",
                                   "AO_type_Selector",
                                   "AOpreTC",
                                   "Alarm Code",
                                   "Alarm Enabled",
                                   "Alarm HI Threshold2",
                                   "Alarm HI Threshold3",
                                   "Alarm Hysteresis",
                                   "Alarm LO Threshold0",
                                   "Alarm LO Threshold1",
                                   "Alarm Selector",
                                   "Alarm Threshold",
                                   "Alarm Time",
                                   "Arm Length",
                                   "AssyNumber",
                                   "Beta",
                                   "Buffer Data Long",
                                   "Buffer Id",
                                   "Buffer Read Length",
                                   "Buffer Read Tag",
                                   "BuildDate",
                                   "Cal Type",
                                   "Cal Value",
                                   "CalibLRV",
                                   "CalibURV",
                                   "Calibration Id",
                                   "Chamber Options",
                                   "Chamber Type",
                                   "Change LocalSP",
                                   "CmdRev",
                                   "Coupling Value",
                                   "Current Temperature",
                                   "CurrentStatus",
                                   "D",
                                   "DO Function",
                                   "DO Normal State",
                                   "DO Switch State",
                                   "DO Under Config",
                                   "Damping",
                                   "Date",
                                   "Dead Band",
                                   "Descriptor",
                                   "Device InvMode",
                                   "Device Mode",
                                   "Device Password",
                                   "Device Range Values",
                                   "DeviceID",
                                   "DeviceType",
                                   "Disp Diameter",
                                   "Disp Height Units",
                                   "Disp Height",
                                   "Disp Vol Units",
                                   "Disp Vol",
                                   "Disp Weight Units",
                                   "Disp Weight",
                                   "Displacer Options",
                                   "Eng Units Options",
                                   "ErrorCounterLimit",
                                   "Factory Options",
                                   "Fault Flag",
                                   "Fault Number",
                                   "Firmware CRC",
                                   "Flags",
                                   "Force",
                                   "General Options",
                                   "HART Lock Options",
                                   "HWRev",
                                   "HistoryStatus",
                                   "I",
                                   "Initial SP",
                                   "Kd",
                                   "LC Flags",
                                   "Local Setpoint",
                                   "LocalSP Units",
                                   "Loop Current TC",
                                   "Loop Current",
                                   "Lower Alarm",
                                   "Lower SP Limit",
                                   "Lower SP",
                                   "Materials",
                                   "Max Temperature",
                                   "Message",
                                   "MfgID",
                                   "Min Temperature",
                                   "Opt Output",
                                   "Option Config Key",
                                   "Output Current LRV",
                                   "Output Current URV",
                                   "Output Current",
                                   "Output Rate Limit",
                                   "P Count",
                                   "P",
                                   "PV_LRV",
                                   "PV_URV",
                                   "PV_Units",
                                   "Percent Complete",
                                   "PollingAddress",
                                   "Position Units",
                                   "Position",
                                   "Preambles",
                                   "Private Label",
                                   "Process Id",
                                   "Process Temperature",
                                   "Ratio Bias",
                                   "Ratio Gain",
                                   "RatioFilterStatus",
                                   "RatioFilterTimeConstant",
                                   "RawAO",
                                   "RecalcLRV",
                                   "RecalcURV",
                                   "ReducedSpan",
                                   "Reset Bias",
                                   "RqstPadding",
                                   "RspPadding",
                                   "SENSOR_LOWERLIM",
                                   "SENSOR_NUMBER",
                                   "SENSOR_SPAN",
                                   "SENSOR_UNITS",
                                   "SENSOR_UPPERLIM",
                                   "SG_CalInterfaceH",
                                   "SG_CalInterfaceL",
                                   "SG_CalLevel",
                                   "SG_CalSGMeter",
                                   "SG_CalSGMeterFactory",
                                   "SG_SerInterfaceH",
                                   "SG_SerInterfaceL",
                                   "SG_SerLevel",
                                   "SG_SerSGMeter",
                                   "SGmeterLRV",
                                   "SGmeterURV",
                                   "SIL Configuration",
                                   "SWRev",
                                   "Service Interval",
                                   "Signal Percent",
                                   "Signal",
                                   "SmartFilterDeadZone",
                                   "SmartFilterStatus",
                                   "SmartFilterTimeConstant",
                                   "SmartFilterValidateWindow",
                                   "SubCmdNum",
                                   "SubCmdNumEx",
                                   "SubCmdPacketLength",
                                   "TC Main Tempr",
                                   "TC Sensor Tempr",
                                   "TMP100 Main",
                                   "TMP100 Sensor",
                                   "Tag",
                                   "Tempr Units",
                                   "Time Since Service",
                                   "Transfer Function",
                                   "TuneType",
                                   "TxRev",
                                   "UI Language",
                                   "UI Lock Level",
                                   "UI Password Enabled Flag",
                                   "UI password",
                                   "Upper Alarm",
                                   "Upper SP Limit",
                                   "Upper SP",
                                   "User Fault 1 FailLowHigh",
                                   "User Fault 2 FailLowHigh",
                                   "User Range Values",
                                   "V Core",
                                   "V HART",
                                   "V Loop TC",
                                   "V Loop",
                                   "VS Diag",
                                   "Write Protect Code",
                                   "ZeroShift",
                                   "confDirectionFlag",
                                   "confMountingFlag",
                                   "confServiceFlag",
                                   "controller status",
                                   "dgNumberFilling",
                                   "dgTimeEmpty",
                                   "dgTimeFull",
                                   "dgTimeWorking",
                                   "zFramSignature"};
        // The four alarms are numbered 0 to 3, and this loop adds three names for each, twelve in
        // all. The threshold names stay in the literal list above because their wording changes
        // with the number: LO for alarms 0 and 1, HI for alarms 2 and 3.
        for (int i = 0; i < 4; ++i) {
            // The spelling without a space is the one the round trip's write rows set, for example
            // "Alarm Enabled0" to "1". The read rows check both spellings: sel1_read expects
            // "Alarm Enabled1" to be "OFF", and sel0_read expects "Alarm Enabled 0" to be "ON".
            // Dropping either spelling would leave part of those rows without a presence check
            // here.
            n.push_back("Alarm Enabled" + std::to_string(i));
            n.push_back("Alarm Enabled " + std::to_string(i));  // the report's spelling
            n.push_back("Alarm Time" + std::to_string(i));
        }
        // Two outputs times five suffixes give ten names, from "DO1 Detailed Faults Map" to "DO2
        // Normal State".
        for (const char* d : {"DO1", "DO2"}) {
            // Each suffix begins with its own space, since nothing is put between prefix and
            // suffix when they are joined. The capitals are uneven on purpose of matching:
            // "Detailed Faults Map" but "Fault attributes map" and "Modes map", the same spellings
            // the canned-command rows use.
            for (const char* f : {" Detailed Faults Map", " Fault attributes map", " Function",
                                  " Modes map", " Normal State"}) {
                n.push_back(std::string(d) + f);
            }
        }
        // The bands are ten wide and both ends are part of the name, so the upper end is lo + 9.
        // The first pass gives "dgTime_0to9_Percent", the next "dgTime_10to19_Percent", and the
        // last, with lo at 90, "dgTime_90to99_Percent". The numbers are not padded with zeros.
        for (int lo = 0; lo < 100; lo += 10) {
            n.push_back("dgTime_" + std::to_string(lo) + "to" + std::to_string(lo + 9) +
                        "_Percent");
        }
        return n;
    }();
    return names;
}

// The names of canned commands the loaded map must hold, built once and shared by reference in the
// same way as the variable names. They are kept apart from those because the load check takes the
// two lists as separate arguments.
const std::vector<std::string>& Kv6565Canned() {
    static const std::vector<std::string> names = [] {
        // Five names are written out, the first loop adds eight and the second adds eight more,
        // which makes 21. The round trip looks canned commands up by these same texts, so a
        // spelling changed here has to be changed in its rows too.
        std::vector<std::string> n{"Get Firmware Info", "zRead AO1 Direction",
                                   "zRead AO0 Direction", "zRead AO1 Current Subrange",
                                   "zRead AO0 Current Subrange"};
        // Each alarm has its own read and its own write command, with the number directly after
        // "Sel": "Sel0 Read Level Alarm Settings" up to "Sel3 Write Level Alarm Settings".
        for (int i = 0; i < 4; ++i) {
            n.push_back("Sel" + std::to_string(i) + " Read Level Alarm Settings");
            n.push_back("Sel" + std::to_string(i) + " Write Level Alarm Settings");
        }
        // Direction and number together give four passes, and each pass adds a user fault name and
        // an output switch name. With "zWrite" and "2" they are "zWrite User Fault2 Category" and
        // "zWrite Output Switch DO2 Config". The digit joins "Fault" here without a space, unlike
        // the variable name "User Fault 2 FailLowHigh".
        for (const char* rw : {"zRead", "zWrite"}) {
            for (const char* d : {"1", "2"}) {
                n.push_back(std::string(rw) + " User Fault" + d + " Category");
                n.push_back(std::string(rw) + " Output Switch DO" + d + " Config");
            }
        }
        return n;
    }();
    return names;
}

// Every command and (command, sub-command) pair the program sends.
const std::vector<std::pair<int, int>>& Kv6565Commands() {
    // One flat list serves both kinds of entry: a command on its own and a command with a
    // sub-command. Like the name lists, it is filled once by a lambda and then stays const.
    static const std::vector<std::pair<int, int>> commands = [] {
        std::vector<std::pair<int, int>> c;
        for (const int cmd : {0,   1,   2,   3,   6,   11,  12,  13,  14,  15,  16,  17,  18,  19,
                              35,  36,  37,  38,  40,  42,  45,  46,  48,  135, 136, 138, 142, 143,
                              152, 180, 181, 182, 183, 184, 185, 186, 187, 188, 189, 191, 192, 197,
                              199, 202, 203, 210, 211, 220, 221, 226, 230, 243, 249, 251, 253}) {
            // The -1 marks a command that has no sub-command. Zero could not serve as the mark,
            // because 0 is a real sub-command of several commands below, such as 148, 150 and 161.
            c.emplace_back(cmd, -1);
        }
        // Sub-commands are grouped under their command, which keeps related commands easy to
        // compare. In the round trip 148 reads filter settings and 149 writes them, 151 reads
        // gravities and 150 writes them, and 170 and 171 read and write the settings under the
        // same sub-command numbers. Some entries act rather than carry a setting: 149 with 8
        // starts the autotune, and 190 with 9 starts the sweep.
        const std::vector<std::pair<int, std::vector<int>>> subs{
            {129, {248, 249}},
            {148, {0, 1, 2, 4, 5, 6}},
            {149, {1, 2, 4, 5, 6, 8}},
            {150, {0, 1, 10, 20, 21, 101}},
            {151, {0, 1, 10, 11, 15, 20, 21}},
            {157, {1, 2}},
            {158, {0, 1, 2}},
            {160, {0, 1, 2, 10}},
            {161, {0, 1, 10, 11}},
            {170, {1, 2, 4, 5, 20, 30, 100, 155, 157, 158, 242, 243, 250}},
            {171, {1, 2, 4, 5, 20, 100, 155, 157, 158, 242}},
            {190, {9}},
            {204, {36, 37}},
            {229, {230, 231}}};
        // This unrolls the groups into single pairs, so {129, {248, 249}} becomes (129, 248) and
        // (129, 249). The load test then needs only one loop, and a failure can name the exact
        // pair.
        for (const auto& [cmd, list] : subs) {
            for (const int sub : list) {
                c.emplace_back(cmd, sub);
            }
        }
        // These two go straight into the flat list and are checked like the pairs unrolled above.
        // The order of the list has no effect, since each entry is looked up on its own.
        c.emplace_back(171, 243);
        c.emplace_back(171, 250);
        return c;
    }();
    return commands;
}

// The parameter is the file's extension with its dot, because it is appended directly to "Kv6565"
// to make the file name. Both forms therefore face the same lists, and a name or command that is
// in one form but not in the other fails only that form's run.
class Kv6565LoadTest : public ::testing::TestWithParam<const char*> {};

// This test needs no device and no line. It loads one file into an empty map and asks only whether
// entries are there; whether their contents are right is left to the round trip.
TEST_P(Kv6565LoadTest, LoadsWithEveryNameCommandPairAndCannedCommand) {
    CHartCmdMap map;
    // The path is the folder, then "Kv6565" and the parameter, for example "Kv6565.xml". A fatal
    // failure inside the helper would by itself only leave the helper. The wrapper makes it end
    // this test as well, so a map that did not load does not go on to report every command below
    // as absent.
    ASSERT_NO_FATAL_FAILURE(
        ExpectMapLoadsWith(map, (Kv6565Folder() / (std::string("Kv6565") + GetParam())).string(),
                           Kv6565Names(), Kv6565Canned()));
    for (const auto& [cmd, sub] : Kv6565Commands()) {
        // The trace puts the pair into the failure message, since the expectation itself would
        // show only a null pointer. A pair reads "171/243", and a command without a sub-command
        // reads "135/-1".
        SCOPED_TRACE(std::to_string(cmd) + "/" + std::to_string(sub));
        // The sign picks the overload: a negative entry is searched by command number alone,
        // anything else by command and sub-command. The test must stay "less than zero", because
        // 148 with sub-command 0 is a real pair and belongs in the other branch. These are EXPECT
        // checks, so one run lists all the entries that are absent.
        if (sub < 0) {
            EXPECT_NE(map.FindHartCmdInfoFor(cmd, false), nullptr);
        } else {
            EXPECT_NE(map.FindHartCmdInfoFor(cmd, sub, false), nullptr);
        }
    }
}

// The lambda names the two runs. Adding 1 to the pointer skips the dot, so ".xml" becomes "xml"
// and ".kvx" becomes "kvx"; GoogleTest accepts only letters, digits and underscores in a
// parameter's name, and the dot would be rejected. An extension added here must therefore also
// start with exactly one character to skip.
INSTANTIATE_TEST_SUITE_P(Forms, Kv6565LoadTest, ::testing::Values(".xml", ".kvx"),
                         [](const auto& info) { return std::string(info.param + 1); });

// ---- the round trip ------------------------------------------------------------------------

// In table order: reads of the model's values, the change to setup mode, writes and the reads
// that show them, canned commands, then the procedures and the reset.
std::vector<MapRow> Kv6565Rows() {
    // The key is taken from the device header's constant and turned into decimal text, because the
    // rows give their inputs as text. Taking it from the constant keeps the write_option row in
    // step with the header.
    const std::string key = std::to_string(kv::devices::kOption38900ConfigKey);
    // The write_option row is given keyText.c_str(), a pointer into this string. As a static, the
    // string outlives this call, so the pointer is still good when the returned rows are run. With
    // a plain local it would dangle as soon as the function returned. Later calls assign the same
    // text again.
    static std::string keyText;
    keyText = key;
    // A row gives its name, command, sub-command, canned command name, inputs to set and values to
    // expect. Numbered rows have nullptr for the canned name, and -1 where there is no
    // sub-command; canned rows have -1 twice. Inputs are text, while expectations are a number or
    // a string. A string is expected where the library shows wording for a code: write_language
    // sets "2" and expects "Spanish". An empty last list names no value to compare, as with
    // "zero", whose effect shows in the later calibrated_range row.
    return {
        {"identity",
         0,
         -1,
         nullptr,
         {},
         {{"MfgID", 101.0},
          {"DeviceType", 101.0},
          {"CmdRev", 5.0},
          {"TxRev", 1.0},
          {"SWRev", 4.0},
          {"HWRev", 8.0}}},
        {"identity_by_tag",
         11,
         -1,
         nullptr,
         {{"Tag", "LT38900"}},
         {{"DeviceID", double(0x038900)}}},
        {"pv", 1, -1, nullptr, {}, {{"Position Units", 47.0}, {"Position", 7.0}}},
        {"current", 2, -1, nullptr, {}, {{"Signal", 12.0}, {"Signal Percent", 50.0}}},
        {"dynamic",
         3,
         -1,
         nullptr,
         {},
         {{"Signal", 12.0},
          {"Position Units", 47.0},
          {"Position", 7.0},
          {"LocalSP Units", 57.0},
          {"Local Setpoint", 50.0}}},
        {"message", 12, -1, nullptr, {}, {{"Message", std::string("SIMULATED 38900 LEVEL XMTR")}}},
        {"tag",
         13,
         -1,
         nullptr,
         {},
         {{"Tag", std::string("LT38900")}, {"Descriptor", std::string("LEVEL TRANSMITTR")}}},
        {"sensor", 14, -1, nullptr, {}, {{"SENSOR_UNITS", 47.0}, {"SENSOR_UPPERLIM", 14.0}}},
        {"output",
         15,
         -1,
         nullptr,
         {},
         {{"PV_Units", 47.0},
          {"PV_URV", 14.0},
          {"PV_LRV", 0.0},
          {"Write Protect Code", 0.0},
          {"Damping", 0.2}}},
        {"assembly", 16, -1, nullptr, {}, {{"AssyNumber", 389001.0}}},
        {"status48", 48, -1, nullptr, {}, {}},
        {"faults", 136, -1, nullptr, {}, {}},
        {"do_state", 142, -1, nullptr, {}, {{"DO Switch State", 0.0}}},
        {"temperatures", 143, -1, nullptr, {}, {}},
        {"ranges",
         152,
         -1,
         nullptr,
         {},
         {{"CalibURV", 1320000.0},
          {"CalibLRV", 120000.0},
          {"RecalcURV", 1320000.0},
          {"SGmeterURV", 5000000.0},
          {"SGmeterLRV", -5000000.0}}},
        {"sp_setup",
         180,
         -1,
         nullptr,
         {},
         {{"LocalSP Units", 57.0}, {"P Count", 5.0}, {"Initial SP", 50.0}}},
        {"sp_range", 182, -1, nullptr, {}, {{"Lower SP", 0.0}, {"Upper SP", 100.0}}},
        {"pid",
         184,
         -1,
         nullptr,
         {},
         {{"P", 150.0}, {"I", 100.0}, {"D", 0.0}, {"Kd", 10.0}, {"Beta", 0.0}}},
        {"limits",
         186,
         -1,
         nullptr,
         {},
         {{"Lower SP Limit", 5.0},
          {"Upper SP Limit", 95.0},
          {"Lower Alarm", 10.0},
          {"Upper Alarm", 90.0},
          {"Output Rate Limit", 100.0},
          {"Reset Bias", 8192.0},
          {"LC Flags", 33.0},
          {"Dead Band", 0.0}}},
        {"ratio", 188, -1, nullptr, {}, {{"Ratio Gain", 1.0}, {"Ratio Bias", 0.0}}},
        {"coupling", 199, -1, nullptr, {}, {}},
        {"zero_shift", 202, -1, nullptr, {}, {{"ZeroShift", 0.0}, {"ReducedSpan", 0.0}}},
        {"process_temperature", 210, -1, nullptr, {}, {{"Process Temperature", 20.0}}},
        {"raw", 220, -1, nullptr, {}, {{"V Loop", 2400.0}, {"VS Diag", 3300.0}}},
        {"compensated",
         221,
         -1,
         nullptr,
         {},
         {{"V Loop TC", 2400.0}, {"V HART", 1200.0}, {"Loop Current TC", 12000.0}}},
        {"mode", 249, -1, nullptr, {}, {{"Device Mode", std::string("Normal")}}},
        {"procedure", 251, -1, nullptr, {}, {{"Percent Complete", 0.0}, {"Process Id", 0.0}}},
        {"factory_options", 129, 248, nullptr, {}, {}},
        {"eng_units", 129, 249, nullptr, {}, {}},
        {"ratio_status", 148, 0, nullptr, {}, {{"RatioFilterStatus", 0.0}}},
        {"smart_status", 148, 1, nullptr, {}, {{"SmartFilterStatus", 1.0}}},
        {"a1_status", 148, 2, nullptr, {}, {{"A1FilterStatus", 1.0}}},
        {"ratio_tc", 148, 4, nullptr, {}, {{"RatioFilterTimeConstant", 1.0}}},
        {"smart_params",
         148,
         5,
         nullptr,
         {},
         {{"SmartFilterTimeConstant", 2.0},
          {"SmartFilterDeadZone", 1.0},
          {"SmartFilterValidateWindow", 3.0}}},
        {"a1_tc", 148, 6, nullptr, {}, {{"A1FilterTimeConstant", 0.5}}},
        {"level_sg", 151, 0, nullptr, {}, {{"SG_CalLevel", 1.0}, {"SG_SerLevel", 1.0}}},
        {"service_sg", 151, 1, nullptr, {}, {{"SG_SerLevel", 1.0}}},
        {"meter_sg", 151, 10, nullptr, {}, {{"SG_CalSGMeter", 1.0}}},
        {"meter_factory", 151, 11, nullptr, {}, {{"SG_CalSGMeterFactory", 0.998}}},
        {"measured_sg", 151, 15, nullptr, {}, {{"SG_SerSGMeter", 0.0}}},
        {"interface_sg",
         151,
         20,
         nullptr,
         {},
         {{"SG_CalInterfaceL", 0.8},
          {"SG_CalInterfaceH", 1.0},
          {"SG_SerInterfaceL", 0.8},
          {"SG_SerInterfaceH", 1.0}}},
        {"service_interface", 151, 21, nullptr, {}, {{"SG_SerInterfaceL", 0.8}}},
        {"displacer",
         157,
         1,
         nullptr,
         {},
         {{"Disp Vol", 1.6},
          {"Disp Vol Units", 41.0},
          {"Disp Weight", 2.3},
          {"Disp Weight Units", 61.0},
          {"Disp Height", 356.0},
          {"Disp Height Units", 49.0},
          {"Disp Diameter", 76.0}}},
        {"chamber",
         157,
         2,
         nullptr,
         {},
         {{"Chamber Type", 1.0},
          {"Materials", 2.0},
          {"Force", 1.0},
          {"Arm Length", 4.0},
          {"Displacer Options", 1.0},
          {"General Options", 0.0},
          {"Chamber Options", 2.0}}},
        {"fillings", 160, 0, nullptr, {}, {}},
        {"histogram_low", 160, 1, nullptr, {}, {}},
        {"histogram_high", 160, 2, nullptr, {}, {}},
        {"service_time", 160, 10, nullptr, {}, {{"Service Interval", 31536000.0}}},
        {"language", 170, 1, nullptr, {}, {{"UI Language", std::string("English")}}},
        {"ui_access",
         170,
         2,
         nullptr,
         {},
         {{"UI Lock Level", 0.0}, {"UI Password Enabled Flag", 0.0}, {"UI password", 1234.0}}},
        {"alarm",
         170,
         4,
         nullptr,
         {{"Alarm Selector", "2"}},
         {{"Alarm Selector", 2.0},
          {"Alarm Enabled", 1.0},
          {"Alarm Threshold", 13.0},
          {"Alarm Time", 5.0}}},
        {"hysteresis", 170, 5, nullptr, {}, {{"Alarm Hysteresis", 2.0}}},
        {"sil",
         170,
         20,
         nullptr,
         {},
         {{"SIL Configuration", std::string("Non-SIL Device")}, {"ErrorCounterLimit", 10.0}}},
        {"lock", 170, 30, nullptr, {}, {{"HART Lock Options", 0.0}}},
        {"do_config",
         170,
         100,
         nullptr,
         {{"DO Under Config", "1"}},
         {{"DO Under Config", 1.0}, {"DO Normal State", 0.0}, {"DO Function", 5.0}}},
        {"direction",
         170,
         155,
         nullptr,
         {{"AO_type_Selector", "0"}},
         {{"AO_type_Selector", 0.0}, {"confDirectionFlag", std::string("Direct")}}},
        {"mounting", 170, 157, nullptr, {}, {{"confMountingFlag", std::string("Right Mounted")}}},
        {"service", 170, 158, nullptr, {}, {{"confServiceFlag", std::string("Level")}}},
        {"subrange",
         170,
         242,
         nullptr,
         {{"AO_type_Selector", "1"}},
         {{"confDirectionFlag", std::string("Direct")},
          {"Output Current URV", 20.0},
          {"Output Current LRV", 4.0}}},
        {"failsafe_currents", 170, 243, nullptr, {}, {}},
        {"controller_status", 170, 250, nullptr, {}, {{"controller status", 1.0}}},
        {"trim_ranges",
         229,
         230,
         nullptr,
         {{"AO Channel Selector", "1"}},
         {{"AO Channel Selector", 1.0}}},
        {"input_ranges", 229, 231, nullptr, {}, {}},
        {"arm_buffer",
         192,
         -1,
         nullptr,
         {{"Buffer Id", "128"}, {"Buffer Read Tag", "0"}},
         {{"Buffer Read Length", 0.0}}},
        // the change to setup mode, then writes, each echoed
        {"setup_mode",
         135,
         -1,
         nullptr,
         {{"Device Mode", "0"}, {"Device InvMode", "255"}},
         {{"Device Mode", std::string("Setup")}, {"Device InvMode", 255.0}}},
        {"polling_address", 6, -1, nullptr, {{"PollingAddress", "0"}}, {{"PollingAddress", 0.0}}},
        {"write_message",
         17,
         -1,
         nullptr,
         {{"Message", "ROUND TRIP"}},
         {{"Message", std::string("ROUND TRIP")}}},
        {"write_tag",
         18,
         -1,
         nullptr,
         {{"Tag", "RT1"}, {"Descriptor", "TABLE"}},
         {{"Tag", std::string("RT1")}, {"Descriptor", std::string("TABLE")}}},
        {"write_assembly", 19, -1, nullptr, {{"AssyNumber", "4660"}}, {{"AssyNumber", 4660.0}}},
        {"write_range",
         35,
         -1,
         nullptr,
         {{"PV_Units", "47"}, {"PV_URV", "20"}, {"PV_LRV", "0"}},
         {{"PV_URV", 20.0}}},
        {"range_read_back", 15, -1, nullptr, {}, {{"PV_URV", 20.0}}},
        {"span", 36, -1, nullptr, {}, {}},
        {"zero", 37, -1, nullptr, {}, {}},
        {"calibrated_range",
         152,
         -1,
         nullptr,
         {},
         {{"CalibLRV", 720000.0}, {"CalibURV", 1320000.0}}},
        {"reset_changed", 38, -1, nullptr, {}, {}},
        {"fixed_current",
         40,
         -1,
         nullptr,
         {{"Output Current", "12.5"}},
         {{"Output Current", 12.5}}},
        {"fixed_read_back", 2, -1, nullptr, {}, {{"Signal", 12.5}}},
        {"fixed_end", 40, -1, nullptr, {{"Output Current", "0"}}, {{"Output Current", 0.0}}},
        {"trim_zero", 45, -1, nullptr, {{"Cal Value", "4.01"}}, {{"Cal Value", 4.01}}},
        {"trim_gain", 46, -1, nullptr, {{"Cal Value", "19.98"}}, {{"Cal Value", 19.98}}},
        {"clear_all", 138, -1, nullptr, {{"Fault Flag", "1"}}, {{"Fault Flag", 1.0}}},
        {"write_sp_setup",
         181,
         -1,
         nullptr,
         {{"LocalSP Units", "57"}, {"P Count", "7"}, {"Initial SP", "45"}},
         {{"P Count", 7.0}, {"Initial SP", 45.0}}},
        {"write_sp_range",
         183,
         -1,
         nullptr,
         {{"Lower SP", "10"}, {"Upper SP", "90"}},
         {{"Lower SP", 10.0}, {"Upper SP", 90.0}}},
        {"write_pid",
         185,
         -1,
         nullptr,
         {{"P", "200"}, {"I", "50"}, {"D", "10"}, {"Kd", "20"}, {"Beta", "-3"}},
         {{"P", 200.0}, {"Kd", 20.0}, {"Beta", -3.0}}},
        {"pid_read_back", 184, -1, nullptr, {}, {{"I", 50.0}, {"D", 10.0}, {"Beta", -3.0}}},
        {"write_limits",
         187,
         -1,
         nullptr,
         {{"Dead Band", "100"}, {"LC Flags", "3"}},
         {{"Dead Band", 100.0}, {"LC Flags", 3.0}, {"Upper Alarm", 90.0}}},
        {"write_ratio", 189, -1, nullptr, {{"Ratio Gain", "1.5"}}, {{"Ratio Gain", 1.5}}},
        {"write_setpoint",
         191,
         -1,
         nullptr,
         {{"Change LocalSP", "1"}, {"Local Setpoint", "60"}},
         {{"Local Setpoint", 60.0}}},
        {"read_buffer",
         192,
         -1,
         nullptr,
         {{"Buffer Id", "0"}, {"Buffer Read Tag", "1"}},
         {{"Buffer Read Length", 0.0}}},
        {"clear_fault", 197, -1, nullptr, {{"Fault Number", "5"}}, {{"Fault Number", 5.0}}},
        {"write_zero_shift",
         203,
         -1,
         nullptr,
         {{"ZeroShift", "1.5"}, {"ReducedSpan", "10"}},
         {{"ZeroShift", 1.5}, {"ReducedSpan", 10.0}}},
        {"write_process_temperature",
         211,
         -1,
         nullptr,
         {{"Process Temperature", "85"}},
         {{"Process Temperature", 85.0}}},
        {"trim_secondary",
         226,
         -1,
         nullptr,
         {{"Cal Type", "0"}, {"Cal Value", "4.02"}},
         {{"Cal Type", 0.0}, {"Cal Value", 4.02}}},
        {"reset_trim", 230, -1, nullptr, {{"Calibration Id", "229"}}, {{"Calibration Id", 229.0}}},
        {"fixed_secondary", 243, -1, nullptr, {{"Opt Output", "8"}}, {{"Opt Output", 8.0}}},
        {"fixed_secondary_end", 243, -1, nullptr, {{"Opt Output", "0"}}, {{"Opt Output", 0.0}}},
        {"write_ratio_status",
         149,
         0,
         nullptr,
         {{"RatioFilterStatus", "1"}},
         {{"RatioFilterStatus", 1.0}}},
        {"write_smart_status",
         149,
         1,
         nullptr,
         {{"SmartFilterStatus", "0"}},
         {{"SmartFilterStatus", 0.0}}},
        {"write_a1_status", 149, 2, nullptr, {{"A1FilterStatus", "0"}}, {{"A1FilterStatus", 0.0}}},
        {"write_ratio_tc",
         149,
         4,
         nullptr,
         {{"RatioFilterTimeConstant", "2.5"}},
         {{"RatioFilterTimeConstant", 2.5}}},
        {"write_smart_params",
         149,
         5,
         nullptr,
         {{"SmartFilterTimeConstant", "3"},
          {"SmartFilterDeadZone", "2"},
          {"SmartFilterValidateWindow", "5"}},
         {{"SmartFilterValidateWindow", 5.0}}},
        {"write_a1_tc",
         149,
         6,
         nullptr,
         {{"A1FilterTimeConstant", "1.5"}},
         {{"A1FilterTimeConstant", 1.5}}},
        {"filters_read_back", 148, 5, nullptr, {}, {{"SmartFilterDeadZone", 2.0}}},
        {"write_level_sg",
         150,
         0,
         nullptr,
         {{"SG_CalLevel", "1"}, {"SG_SerLevel", "0.9"}},
         {{"SG_SerLevel", 0.9}}},
        {"write_service_sg", 150, 1, nullptr, {{"SG_SerLevel", "0.95"}}, {{"SG_SerLevel", 0.95}}},
        {"level_sg_read_back", 151, 0, nullptr, {}, {{"SG_CalLevel", 1.0}, {"SG_SerLevel", 0.95}}},
        {"write_meter_sg", 150, 10, nullptr, {{"SG_CalSGMeter", "1.1"}}, {{"SG_CalSGMeter", 1.1}}},
        {"meter_zero", 204, 37, nullptr, {}, {}},
        {"meter_span", 204, 36, nullptr, {}, {}},
        {"meter_calibrated",
         152,
         -1,
         nullptr,
         {},
         {{"SGmeterLRV", 180000.0}, {"SGmeterURV", 980000.0}}},
        {"meter_factory_restore", 150, 101, nullptr, {}, {}},
        {"write_interface_sg",
         150,
         20,
         nullptr,
         {{"SG_CalInterfaceL", "0.8"},
          {"SG_CalInterfaceH", "1"},
          {"SG_SerInterfaceL", "0.82"},
          {"SG_SerInterfaceH", "1"}},
         {{"SG_SerInterfaceL", 0.82}}},
        {"write_service_interface",
         150,
         21,
         nullptr,
         {{"SG_SerInterfaceL", "0.81"}, {"SG_SerInterfaceH", "1"}},
         {{"SG_SerInterfaceL", 0.81}}},
        {"apply_database", 158, 0, nullptr, {}, {}},
        {"write_displacer",
         158,
         1,
         nullptr,
         {{"Disp Vol", "2"}, {"Disp Diameter", "80"}},
         {{"Disp Vol", 2.0}, {"Disp Diameter", 80.0}}},
        {"write_chamber", 158, 2, nullptr, {{"Materials", "3"}}, {{"Materials", 3.0}}},
        {"chamber_read_back", 157, 2, nullptr, {}, {{"Materials", 3.0}, {"Arm Length", 4.0}}},
        {"reset_fillings", 161, 0, nullptr, {}, {}},
        {"reset_histogram", 161, 1, nullptr, {}, {}},
        {"reset_service", 161, 10, nullptr, {}, {}},
        {"write_service_interval",
         161,
         11,
         nullptr,
         {{"Service Interval", "86400"}},
         {{"Service Interval", 86400.0}}},
        {"write_language",
         171,
         1,
         nullptr,
         {{"UI Language", "2"}},
         {{"UI Language", std::string("Spanish")}}},
        {"write_ui_access",
         171,
         2,
         nullptr,
         {{"UI Lock Level", "4"}, {"UI Password Enabled Flag", "1"}, {"UI password", "-5"}},
         {{"UI Lock Level", 4.0}, {"UI password", -5.0}}},
        {"write_alarm",
         171,
         4,
         nullptr,
         {{"Alarm Selector", "3"},
          {"Alarm Enabled", "1"},
          {"Alarm Threshold", "13.8"},
          {"Alarm Time", "10"}},
         {{"Alarm Threshold", 13.8}}},
        {"write_hysteresis",
         171,
         5,
         nullptr,
         {{"Alarm Hysteresis", "1.5"}},
         {{"Alarm Hysteresis", 1.5}}},
        {"write_sil",
         171,
         20,
         nullptr,
         {{"SIL Configuration", "1"}, {"ErrorCounterLimit", "20"}},
         {{"SIL Configuration", std::string("SIL 2 Device")}, {"ErrorCounterLimit", 20.0}}},
        {"write_do",
         171,
         100,
         nullptr,
         {{"DO Under Config", "0"}, {"DO Normal State", "1"}, {"DO Function", "6"}},
         {{"DO Function", 6.0}}},
        {"write_direction",
         171,
         155,
         nullptr,
         {{"AO_type_Selector", "1"}, {"confDirectionFlag", "0"}},
         {{"confDirectionFlag", std::string("Reversed")}}},
        {"write_mounting",
         171,
         157,
         nullptr,
         {{"confMountingFlag", "0"}},
         {{"confMountingFlag", std::string("Left Mounted")}}},
        {"write_service",
         171,
         158,
         nullptr,
         {{"confServiceFlag", "1"}},
         {{"confServiceFlag", std::string("Interface")}}},
        {"write_subrange",
         171,
         242,
         nullptr,
         {{"AO_type_Selector", "1"}, {"Output Current URV", "19"}, {"Output Current LRV", "5"}},
         {{"Output Current URV", 19.0}, {"Output Current LRV", 5.0}}},
        {"write_failsafe_currents",
         171,
         243,
         nullptr,
         {{"AO Fail Low Current", "3.7"}, {"AO Fail High Current", "21.5"}},
         {{"AO Fail High Current", 21.5}}},
        {"write_option",
         171,
         250,
         nullptr,
         {{"Option Config Key", keyText.c_str()}, {"controller status", "1"}},
         {{"controller status", 1.0}}},
        {"language_read_back", 170, 1, nullptr, {}, {{"UI Language", std::string("Spanish")}}},
        // canned commands and the sequence
        {"firmware_info",
         -1,
         -1,
         "Get Firmware Info",
         {},
         {{"Firmware CRC", std::string("3A7C")},
          {"BuildDate", std::string("2026-10-14")},
          {"DeviceID", std::string("0231680")}}},
        {"sel0_write",
         -1,
         -1,
         "Sel0 Write Level Alarm Settings",
         {{"Alarm Enabled0", "1"}, {"Alarm LO Threshold0", "1.5"}, {"Alarm Time0", "20"}},
         {}},
        {"sel1_write",
         -1,
         -1,
         "Sel1 Write Level Alarm Settings",
         {{"Alarm Enabled1", "0"}, {"Alarm LO Threshold1", "0.7"}, {"Alarm Time1", "30"}},
         {}},
        {"sel2_write",
         -1,
         -1,
         "Sel2 Write Level Alarm Settings",
         {{"Alarm Enabled2", "1"}, {"Alarm HI Threshold2", "12.5"}, {"Alarm Time2", "40"}},
         {}},
        {"sel3_write",
         -1,
         -1,
         "Sel3 Write Level Alarm Settings",
         {{"Alarm Enabled3", "0"}, {"Alarm HI Threshold3", "13.9"}, {"Alarm Time3", "50"}},
         {}},
        {"sel0_read",
         -1,
         -1,
         "Sel0 Read Level Alarm Settings",
         {},
         {{"Alarm LO Threshold0", 1.5},
          {"Alarm Time0", 20.0},
          {"Alarm Enabled 0", std::string("ON")}}},
        {"sel1_read",
         -1,
         -1,
         "Sel1 Read Level Alarm Settings",
         {},
         {{"Alarm LO Threshold1", 0.7}, {"Alarm Enabled1", std::string("OFF")}}},
        {"sel2_read",
         -1,
         -1,
         "Sel2 Read Level Alarm Settings",
         {},
         {{"Alarm HI Threshold2", 12.5}, {"Alarm Time2", 40.0}}},
        {"sel3_read",
         -1,
         -1,
         "Sel3 Read Level Alarm Settings",
         {},
         {{"Alarm HI Threshold3", 13.9}, {"Alarm Enabled3", std::string("OFF")}}},
        {"all_alarms",
         -1,
         -1,
         "Read All Level Alarm Settings",
         {},
         {{"Alarm LO Threshold0", 1.5},
          {"Alarm Time1", 30.0},
          {"Alarm Enabled 2", std::string("ON")},
          {"Alarm Time3", 50.0}}},
        {"ao1_direction",
         -1,
         -1,
         "zRead AO1 Direction",
         {},
         {{"confDirectionFlag", std::string("Reversed")}}},
        {"ao0_direction",
         -1,
         -1,
         "zRead AO0 Direction",
         {},
         {{"AO0 confDirectionFlag", std::string("Direct")}}},
        {"ao1_subrange",
         -1,
         -1,
         "zRead AO1 Current Subrange",
         {},
         {{"AO1 Output Current URV", 19.0}, {"AO1 Output Current LRV", 5.0}}},
        {"ao0_subrange",
         -1,
         -1,
         "zRead AO0 Current Subrange",
         {},
         {{"AO0 Output Current URV", 20.0}, {"AO0 Output Current LRV", 4.0}}},
        {"user_fault1_write",
         -1,
         -1,
         "zWrite User Fault1 Category",
         {{"User Fault 1 FailLowHigh", "4"}},
         {}},
        {"user_fault1_read",
         -1,
         -1,
         "zRead User Fault1 Category",
         {},
         {{"User Fault 1 FailLowHigh", 4.0}}},
        {"user_fault2_write",
         -1,
         -1,
         "zWrite User Fault2 Category",
         {{"User Fault 2 FailLowHigh", "3"}},
         {}},
        {"user_fault2_read",
         -1,
         -1,
         "zRead User Fault2 Category",
         {},
         {{"User Fault 2 FailLowHigh", 3.0}}},
        {"do2_write",
         -1,
         -1,
         "zWrite Output Switch DO2 Config",
         {{"DO2 Normal State", "1"},
          {"DO2 Function", "13"},
          {"DO2 Modes map", "9"},
          {"DO2 Fault attributes map", "2"}},
         {}},
        {"do2_read",
         -1,
         -1,
         "zRead Output Switch DO2 Config",
         {},
         {{"DO2 Normal State", std::string("Open")},
          {"DO2 Function", 13.0},
          {"DO2 Modes map", 9.0}}},
        {"do1_write",
         -1,
         -1,
         "zWrite Output Switch DO1 Config",
         {{"DO1 Normal State", "0"},
          {"DO1 Function", "15"},
          {"DO1 Modes map", "8"},
          {"DO1 Fault attributes map", "8"}},
         {}},
        {"do1_read",
         -1,
         -1,
         "zRead Output Switch DO1 Config",
         {},
         {{"DO1 Function", 15.0}, {"DO1 Normal State", std::string("Closed")}}},
        // procedures: autotune and its stop, the sweep, the reset
        {"autotune",
         149,
         8,
         nullptr,
         {{"TuneType", "0"}},
         {{"TuneType", std::string("Maximum Range Tune")}}},
        {"autotune_running", 251, -1, nullptr, {}, {{"Process Id", 1.0}}},
        {"stop", 253, -1, nullptr, {}, {}},
        {"rearm_buffer", 192, -1, nullptr, {{"Buffer Id", "128"}, {"Buffer Read Tag", "0"}}, {}},
        {"sweep", 190, 9, nullptr, {}, {}},
        {"sweep_running", 251, -1, nullptr, {}, {{"Process Id", 2.0}}},
        {"stop_sweep", 253, -1, nullptr, {}, {}},
        {"master_reset", 42, -1, nullptr, {}, {}},
    };
}

// The fixture fills two words for each point, so 5000 points make 10000 words. The number only has
// to be large enough for the sweep to be still running when the next row asks; a small one would
// make sweep_running depend on how fast the machine is.
constexpr std::size_t kLongSweepPoints = 5000;

class Kv6565RoundTripTest : public SimulatedLineTest {
protected:
    // The order matters. The options are completed first, because both the device state and the
    // model are built from them; the device is added before the model is installed on the line;
    // the line starts only when both are in place; and the connection comes last, since it needs a
    // running line to talk to. GoogleTest makes a new fixture for each test, so no test sees
    // another's writes.
    void SetUp() override {
        // The table relies on a transmitter with a controller: it reads and writes the setpoint,
        // PID and limit values, and its controller_status row expects 1.
        m_options.controller = true;
        // This goes with the meter_factory row, which expects the factory gravity 0.998, and with
        // meter_factory_restore, which sends 150 with sub-command 101.
        m_options.factorySgMeter = true;
        // The sweep's row is followed by a read that finds it running: a sweep of many points
        // runs minutes on the line's clock, so a loaded machine's gap between the two exchanges
        // cannot end it first.
        m_options.sweepWords.assign(2 * kLongSweepPoints, 4000);
        // The device state and the model are given the same m_options, so what the line presents
        // and what the model answers start from one description. A change to m_options after these
        // two lines is not something the tests should count on.
        m_line.AddDevice(kv::hartsim::Level38900DeviceState(m_options, 0));
        // The returned pointer is kept so that tests can look at the transmitter's own values
        // directly, without going through the library that is being tested.
        m_model = kv::hartsim::Level38900Model::Install(m_line, 0, m_options);
        // Both this and the connection are wrapped so that a fatal failure inside the helper also
        // ends SetUp. GoogleTest then skips the test body, which matters because the bodies use
        // m_device without checking it, and it would still be null.
        ASSERT_NO_FATAL_FAILURE(StartLine());
        // This is the call that fills m_device; nothing else in the fixture sets it. It is given
        // the folder, not a file name, so the map is found from the device's numbers. The two 101
        // values are the ones the identity row later expects for MfgID and DeviceType.
        ASSERT_NO_FATAL_FAILURE(ConnectWithMap(*m_server, m_device, Kv6565Folder().string(), 101,
                                               101, m_notifier.Boxes()));
    }

    // Looks a variable up by name in the map the device holds at the moment, so it can be called
    // only after the connection is made. The callers use the result at once, without a null check,
    // except for the two presence checks in the first test; a misspelt name would therefore crash
    // the test and not just fail it.
    CKvHartVariable* Var(const char* name) {
        return m_device->GetCurrentVariableMap()->FindVariableByName(name, true);
    }

    // Kept as a member, not a local of SetUp, so it lives as long as the fixture's model and stays
    // at hand for the tests.
    kv::hartsim::Level38900Options m_options;
    // The transmitter's side of the comparison. A library variable can show a value merely because
    // the test put it there, so the tests ask the model to prove that a write arrived.
    std::shared_ptr<kv::hartsim::Level38900Model> m_model;
    // A plain pointer that the fixture does not delete. It is null until SetUp has connected.
    CHartDevice* m_device = nullptr;
};

// The whole table runs in one test because the rows build on each other. write_direction sets
// output 1 to "Reversed", and only therefore does ao1_direction read "Reversed" while
// ao0_direction still reads "Direct". Likewise sel1_write stores a time of 30 that all_alarms
// reads back. Rows moved across the change to setup mode, or taken out of such a chain, fail for
// reasons that have nothing to do with the map.
TEST_F(Kv6565RoundTripTest, EveryCommandPairAndCannedCommandBuildsAndUnpacksTheModelsValues) {
    // The framework's own names are there once the map is loaded.
    EXPECT_NE(Var("HartCmdStatus"), nullptr);
    // Only the presence of this one is checked. HartCmdStatus matters more to this file, since the
    // tests below read the response code from it.
    EXPECT_NE(Var("DeviceStatus"), nullptr);
    // Values the rows' texts cannot set: the password halves and the sweep parameters.
    const std::uint32_t password[2] = {0, 0};
    // The count is the number of elements, not bytes: 2 here, 3 for the sweep and 16 for the fault
    // maps, each equal to the length of its array. The setup_mode row lists only the mode and its
    // inverse, so the password has to be in place before the table starts.
    Var("Device Password")->SetValue(password, 2);
    // SetValue stores the value and this call marks the variable as filled; the tests do both for
    // values they supply as arrays. A value added here should follow the same two steps.
    Var("Device Password")->SetInitialized(true);
    // The sweep row sends 190 with sub-command 9 and lists no inputs, so its three parameters have
    // to be set here beforehand.
    const float sweep[3] = {4.0F, 8.0F, 1.0F};
    Var("AO Sweep Param")->SetValue(sweep, 3);
    Var("AO Sweep Param")->SetInitialized(true);
    // The do1_write and do2_write rows set the normal state, the function, the modes map and the
    // fault attributes map as text. The detailed faults map is an array of bytes, which leaves it
    // to this loop, once for each output.
    for (const char* map : {"DO1 Detailed Faults Map", "DO2 Detailed Faults Map"}) {
        // Only the first five bytes are written out; the language fills the other eleven with
        // zeros, so all 16 bytes handed to SetValue are defined. Two bytes that are not zero, at
        // positions 0 and 4, make the map differ from an empty one.
        const std::uint8_t faults[16] = {0x04, 0, 0, 0, 0x10};
        Var(map)->SetValue(faults, 16);
        Var(map)->SetInitialized(true);
    }
    // Runs the rows in their order on the one connected device. The last group shows why that
    // counts: autotune starts and the next row must read Process Id 1, stop ends it, the sweep
    // starts and must read Process Id 2, and a second stop ends that. The master reset comes after
    // all rows that expect values.
    RunMapRows(*m_device, Kv6565Rows());
    // A message box raised by the library would mean trouble that no row's values need show, so
    // none may have appeared during the whole run. If one did, its text is printed with the
    // failure.
    EXPECT_TRUE(m_notifier.Boxes().empty())
        << (m_notifier.Boxes().empty() ? "" : m_notifier.Boxes()[0].text);
    // What the model stored is what the rows wrote.
    EXPECT_FLOAT_EQ(m_model->FloatValue("Output Current URV#1"), 19.0F);
    // This reads the model directly, so it does not depend on the library unpacking its own
    // request correctly. The 21.5 comes from write_failsafe_currents, and the 19 checked just
    // above from write_subrange, which selected output 1. Both must also still be there after the
    // master_reset row that ends the table.
    EXPECT_FLOAT_EQ(m_model->FloatValue("AO Fail High Current"), 21.5F);
}

// The transmitter behind a line that loses, spoils and refuses replies: the server's retries
// reach the model's answer, and a write goes through once.
TEST_F(Kv6565RoundTripTest, RetriesThroughLostCorruptAndBusyRepliesReachTheModel) {
    using kv::hartsim::Fault;
    using kv::hartsim::FaultKind;
    // Three faults and the answer, with room for a reply the loaded machine delivers late.
    ASSERT_EQ(m_server->SetRetryCount(6), S_OK);
    // One control block serves all three exchanges in this test, so its m_Status belongs to the
    // latest command and has to be checked before the next one is sent.
    CmdCtrlBlock block(false, 1, 0);
    const std::uint32_t password[2] = {0, 0};
    Var("Device Password")->SetValue(password, 2);
    Var("Device Password")->SetInitialized(true);
    // The mode and its inverse are set as a pair. Here 0 goes with 255, which is 0 with all eight
    // bits turned over; the setup_mode row of the table uses the same two values.
    Var("Device Mode")->Update("0");
    Var("Device InvMode")->Update("255");
    // The faults meet the attempts in the order listed: the first is answered busy, the second has
    // a bad checksum, the third gets no reply, and the fourth reaches the model's real answer.
    // That fits within the retry count of 6 set above. A longer script would need a larger count.
    m_line.ScriptFaults(
        0, {Fault{FaultKind::Busy}, Fault{FaultKind::BadChecksum}, Fault{FaultKind::NoReply}});
    // Command 135 has no sub-command, hence the -1. It has to succeed for the rest of the test to
    // work, because the alarm write further down is accepted only in setup mode; the last test
    // shows the same write refused without it.
    m_device->SendHartCmd(135, &block, -1);
    // The two checks cover different things. m_Status tells how the exchange went, while
    // HartCmdStatus holds the response code the transmitter sent, where 0 means it accepted the
    // command and 33, in the last test, that it refused.
    EXPECT_EQ(block.m_Status, 1);
    EXPECT_EQ(Var("HartCmdStatus")->Value(std::uint8_t{}), 0);
    // The second script spoils two replies to a write: one is cut short and one carries the wrong
    // address. The third attempt gets the true answer. The library must not take either spoiled
    // reply as its result.
    m_line.ScriptFaults(0, {Fault{FaultKind::CutShort}, Fault{FaultKind::WrongAddress}});
    // 4.5 differs from the 2 the model starts with, so a write that never arrived cannot pass the
    // check at the end. It is also exact in binary, so its text starts with "4.5" with no rounding
    // in the way.
    Var("Alarm Hysteresis")->Update("4.5");
    Var("Alarm Hysteresis")->SetInitialized(true);
    m_device->SendHartCmd(171, &block, 5);
    EXPECT_EQ(block.m_Status, 1);
    EXPECT_EQ(Var("HartCmdStatus")->Value(std::uint8_t{}), 0);
    // The mark set for the write is taken off before the read, so that the variable does not go
    // into the next exchange still marked as filled by the test.
    Var("Alarm Hysteresis")->SetInitialized(false);
    // Reads back with 170 what was written with 171, under the same sub-command 5. No faults are
    // scripted for this exchange.
    m_device->SendHartCmd(170, &block, 5);
    // Only the first three characters are compared, so the check does not depend on how many
    // decimals the text shows: "4.5" and "4.500" both pass. A shorter or empty text simply fails
    // the comparison, since substr from position 0 does not throw.
    EXPECT_EQ(Var("Alarm Hysteresis")->AsString(nullptr).substr(0, 3), "4.5");
    // The variable was given 4.5 by the test itself, so this look into the model is what shows
    // that the write reached the transmitter.
    EXPECT_FLOAT_EQ(m_model->FloatValue("Alarm Hysteresis"), 4.5F);
}

// Refusals come back as the response code, and the value stays as the device has it.
TEST_F(Kv6565RoundTripTest, AWriteOutsideSetupModeIsRefusedWithCode33) {
    // Nothing here sends command 135. The fixture is new for this test, so the transmitter is
    // still in the mode it starts in, which the table's "mode" row reads as "Normal".
    CmdCtrlBlock block(false, 1, 0);
    Var("Alarm Hysteresis")->Update("7");
    Var("Alarm Hysteresis")->SetInitialized(true);
    // This is the same command and sub-command that the test above sends with success, so the mode
    // is what makes the difference. It goes over a line without scripted faults, and the refusal
    // is the transmitter's own answer.
    m_device->SendHartCmd(171, &block, 5);
    // The refusal has to reach the caller as the code itself. A check for merely "not zero" would
    // also accept a refusal for some other reason.
    EXPECT_EQ(Var("HartCmdStatus")->Value(std::uint8_t{}), 33);
    // 2 is the value the model starts with, as the table's "hysteresis" row also expects, and 7 is
    // what the test tried to write. The model is asked directly because the library's variable was
    // already updated to 7 before the command was sent.
    EXPECT_FLOAT_EQ(m_model->FloatValue("Alarm Hysteresis"), 2.0F);
}

}  // namespace kv6565_test
}  // namespace kv::devframework::test
