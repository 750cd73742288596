// Kv65cc, the JVp4000 positioner's map: it loads from both forms through the framework's loader
// and holds every name the positioner's program looks up, with the element counts it reads.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kv/hartcmds/commands/CHartCannedCmdMap.h"
#include "kv/hartcmds/commands/CHartCmdMap.h"
#include "kv/hartcmds/commands/CHartCmdXmlLoader.h"
#include "kv/hartcmds/variables/CHartVariableMap.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"

namespace kv::devframework::test {
namespace kv65cc_test {

// An entry may leave out the count, as {"MfgID"} does, and then asks for one element; {"Tag", 8}
// asks for at least eight.
struct Name {
    std::string name;
    int count = 1;  // elements the program reads (at least)
};

// The names the program reads or writes, as its pages spell them.
std::vector<Name> InventoryNames() {
    // Names are looked up as exact text, so spelling, case and spaces have to stay as they are
    // here, even where two similar names differ.
    std::vector<Name> n{
        {"MfgID"}, {"DeviceType"}, {"Preambles"}, {"CmdRev"}, {"HWRev"}, {"TxRev"}, {"SWRev"},
        {"Flags"}, {"DeviceID"}, {"SubCmdNum"},
        {"SubCmdNumEx"}, {"SubCmdPacketLength"}, {"Tag", 8}, {"Descriptor", 16}, {"Message", 32},
        {"Date", 3}, {"AssyNumber"}, {"PollingAddress"}, {"Write Protect Code"}, {"Position"},
        {"Position Units"}, {"Signal"}, {"Signal Percent"}, {"Pressure"}, {"Actuator Pressure 2"},
        {"Supply Pressure"}, {"IP Pressure"}, {"Actuator Pressure 1"}, {"Pressure Units"},
        {"Manual Setpoint"}, {"Signal Setpoint"}, {"Control Algorithm Mode"}, {"Device Mode"},
        {"Device Submode"}, {"Busy Flag"}, {"Setpoint Type"}, {"Setpoint Value"},
        {"OptionConfig", 16},
        // configuration
        {"Bumpless Required"}, {"Bumpless Speed"}, {"Position Rate Limits Enabled Lower"},
        {"Position Rate Limits Enabled Upper"}, {"Position Rate Limits"},
        {"Tight Shutoff Enabled"}, {"Tight Shut Off"}, {"Position Limits Enabled Lower"},
        {"Position Limits Enabled Upper"}, {"Position Limits Lower"}, {"Position Limits Upper"},
        {"Position Limits Protected"}, {"Near Position"}, {"Position Error Band"},
        {"Position Error 1 time"}, {"Position Error 1 enable"}, {"Position Error 2 time"},
        {"Position Error 2 enable"}, {"SP Characterization"}, {"Air Action"}, {"DO1 Function"},
        {"DO2 Function"}, {"DO1 Value"}, {"DO2 Value"}, {"DO1 Normal State"},
        {"DO2 Normal State"}, {"Input Switch Flag"}, {"DO Switch State", 2}, {"Low Signal"},
        {"High Signal"}, {"PV_LRV"}, {"PV_URV"}, {"Charact Xpoint", 10}, {"Charact Ypoint", 10},
        {"adj_OpenStopAdj"},
        // PID and tuning
        {"PIDData P"}, {"PIDData I"}, {"PIDData D"}, {"PIDData PADJ"}, {"PIDData BETA"},
        {"PIDData DEADZONE"}, {"PIDData POS_COMP"}, {"PIDData NONLIN1"}, {"PIDData Selector"},
        {"Damping"}, {"Default Supply Pressure"}, {"Tune Flags"}, {"Tune Aggressiveness"},
        {"Boost Threshold", 2}, {"Boost Offset"}, {"Pilot Pressure Saturation Limit Lower"},
        {"Pilot Pressure Saturation Limit Upper"}, {"Low Supply Pressure Pilot Threshold"},
        // raw data, status, counters, diagnostics, procedures, firmware
        {"Raw Signal"}, {"Raw Position"}, {"Lower Position Stop"}, {"Upper Position Stop"},
        {"PWM output"}, {"Scaled Temperature"}, {"Scaled Lowest Temperature"},
        {"Scaled Highest Temperature"}, {"Min Temperature"}, {"Max Temperature"},
        {"Board Temperature"}, {"CurrentStatus", 16}, {"HistoryStatus", 16}, {"Fault Flag"},
        {"Total Travel"}, {"Number of Cycles"}, {"Time Open"}, {"Time Closed"}, {"Time Near"},
        {"Number Of Samples"}, {"Diagnostic Data", 2}, {"Speed Level"}, {"Param3"},
        {"Curve Select"}, {"Scaled Lower Spring Range"}, {"Scaled Upper Spring Range"},
        {"EXT Start Position"}, {"EXT Stop Position"}, {"ConfigFlagsArray", 2},
        {"ipValue_IPOut"}, {"Calibration Value"}, {"Calibration Sensor"}, {"Calibration Type"},
        {"Stop Low High Flag"}, {"MemoryAddress"}, {"Firmware CRC"}, {"BuildDate", 6},
        {"NVMEM Volume Id"}, {"NVMEM Signature", 4}};
    // Adds 8 fields times 8 slots, 64 names from "PIDData P_0" to "PIDData NOLIN1_7". The slot
    // names use NOLIN1 where the name without a slot, listed above, is PIDData NONLIN1; making the
    // two alike would look up a different name.
    for (const char* field : {"P", "I", "D", "PADJ", "BETA", "DEADZONE", "POS_COMP", "NOLIN1"}) {
        for (int slot = 0; slot <= 7; ++slot) {
            n.push_back({"PIDData " + std::string(field) + "_" + std::to_string(slot)});
        }
    }
    return n;
}

std::vector<std::string> InventoryCanned() {
    // Only slot 0 has a write in this list, while the loop below adds reads for slots 0 to 7,
    // which gives 11 names in all.
    std::vector<std::string> n{"Read Position Control Limits", "Write Position Control Limits",
                               "Write PID Slot 0"};
    for (int slot = 0; slot <= 7; ++slot) {
        n.push_back("Read PID Slot " + std::to_string(slot));
    }
    return n;
}

// Sub-command 0 is a real one, as in {167, 0} and {169, 0}, which is why the mark for none is
// negative.
struct Command {
    int number;
    int sub;  // -1: none
};

// Every command and sub-command the program sends, reachable or not.
const std::vector<Command> kInventoryCommands{
    {0, -1},    {1, -1},    {2, -1},    {3, -1},    {6, -1},    {11, -1},   {12, -1},
    {13, -1},   {15, -1},   {16, -1},   {17, -1},   {18, -1},   {19, -1},   {38, -1},
    {42, -1},   {48, -1},   {129, 131}, {129, 126}, {134, -1},  {135, -1},  {136, -1},
    {137, -1},  {138, -1},  {139, -1},  {140, -1},  {141, -1},  {142, -1},  {143, -1},
    {154, -1},  {155, -1},  {160, -1},  {167, 0},   {169, 0},   {170, 167}, {170, 177},
    {170, 179}, {170, 189}, {170, 210}, {170, 217}, {170, 218}, {171, 177}, {171, 179},
    {172, -1},  {173, -1},  {175, -1},  {179, -1},  {180, -1},  {181, -1},  {183, -1},
    {184, -1},  {185, -1},  {189, -1},  {190, -1},  {191, -1},  {192, -1},  {193, -1},
    {200, -1},  {201, -1},  {211, -1},  {212, -1},  {213, -1},  {216, -1},  {249, -1},
    {251, -1},  {253, -1}};

// Runs each test below once per file form. The parameter is the file extension with its dot, and
// every test gets its own freshly loaded map, so nothing carries over from one form to the other.
class Kv65ccLoadTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        CHartCmdXmlLoader loader(&m_map);
        // The extension is added to the text before it becomes a path, so ".xml" gives Kv65cc.xml
        // in the devices folder.
        const auto path = std::filesystem::path(KV_DEVICES_FOLDER) / (std::string("Kv65cc") + GetParam());
        // A loader exception ends SetUp here, so the tests do not go on to report every name as
        // missing when the file itself could not be loaded.
        ASSERT_NO_THROW(loader.LoadXmlFile(path.string()));
        // Runs after the load, because it works on the definitions just read, and before any test
        // looks something up in the map.
        m_map.ResolveLoadedDefinitions(false, false);
    }
    CHartCmdMap m_map;
};

TEST_P(Kv65ccLoadTest, HoldsEveryNameWithTheElementsTheProgramReads) {
    for (const Name& name : InventoryNames()) {
        SCOPED_TRACE(name.name);
        CKvHartVariable* variable = m_map.GetVariableMap()->FindVariableByName(name.name.c_str(), false);
        // A missing name is recorded and the loop goes on, so one run lists all the missing names;
        // the continue also keeps the null pointer from being used below.
        if (variable == nullptr) {
            ADD_FAILURE() << "missing";
            continue;
        }
        // A larger array in the map passes. With a count of 16, as for CurrentStatus, a MaxCount
        // of 16 or 20 is accepted and 15 fails.
        EXPECT_GE(variable->MaxCount(), name.count);
    }
}

TEST_P(Kv65ccLoadTest, HoldsEveryCommandSubCommandAndCannedCommand) {
    for (const Command& c : kInventoryCommands) {
        SCOPED_TRACE(std::to_string(c.number) + "/" + std::to_string(c.sub));
        // The sign of sub picks the overload: {0, -1} is looked up by number alone, while {167, 0}
        // is looked up by number and sub-command. Testing for zero instead would lose the
        // sub-command of the second.
        EXPECT_NE(c.sub < 0 ? m_map.FindHartCmdInfoFor(c.number, false)
                            : m_map.FindHartCmdInfoFor(c.number, c.sub, false),
                  nullptr);
    }
    for (const std::string& name : InventoryCanned()) {
        EXPECT_NE(m_map.GetCannedCmdMap()->GetCannedCmdNamed(name), nullptr) << name;
    }
}

// Two forms times two tests give four runs. Adding 1 to the parameter skips the dot, so ".kvx"
// becomes "kvx"; googletest accepts only letters, digits and underscores in these names.
INSTANTIATE_TEST_SUITE_P(Forms, Kv65ccLoadTest, ::testing::Values(".xml", ".kvx"),
                         [](const auto& info) { return std::string(info.param + 1); });

}  // namespace kv65cc_test
}  // namespace kv::devframework::test
