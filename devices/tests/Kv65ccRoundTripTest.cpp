// Kv65cc against the simulated JVp4000: the library builds each request from the map, the real
// server sends it over a pseudo-terminal, the model answers from its own code, and the library
// unpacks the model's values. One row per command, sub-command and canned command.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Jvp4000Model.h"
#include "MapRoundTrip.h"
#include "SimulatedLineFixture.h"
#include "device/CHartDevice.h"

namespace kv::devframework::test {
namespace kv65cc_round_trip_test {

using Row = MapRow;
using S = std::string;

// In table order: reads of the model's values, writes in manual mode, the setup-only writes,
// the reads that show what was written, then the procedures, resets and the polling address.
std::vector<Row> Rows() {
    // Each row holds a label, a command number, a sub-command, a canned command name, the inputs
    // as text and the expected values. A sub-command of -1 means none, while 0 is a real one, as
    // in open_stop. A canned row puts -1 in both numbers and gives the name instead of nullptr.
    // Expected values are doubles or strings, so text must be wrapped in S(...). An entry such as
    // "Memory Data#15" names one element of an array: with MemoryAddress 258, whose low byte is 2,
    // element 0 is expected to be 2 and element 15 to be 17.
    return {
        {"identity", 0, -1, nullptr, {},
         {{"MfgID", 101.0}, {"DeviceType", 204.0}, {"CmdRev", 5.0}, {"TxRev", 1.0},
          {"SWRev", 5.0}, {"HWRev", 3.0}, {"DeviceID", 12340001.0}}},
        {"counters", 139, -1, nullptr, {}, {{"Number of Cycles", 0.0}, {"Time Open", 0.0}}},
        {"position", 1, -1, nullptr, {}, {{"Position Units", 57.0}, {"Position", 50.0}}},
        {"current", 2, -1, nullptr, {}, {{"Signal", 12.0}, {"Signal Percent", 50.0}}},
        {"dynamic", 3, -1, nullptr, {},
         {{"Signal", 12.0}, {"Position", 50.0}, {"Pressure Units", 6.0}, {"Pressure", 22.5},
          {"Actuator Pressure 2 Units", 6.0}, {"Actuator Pressure 2", 22.5}}},
        {"identity_by_tag", 11, -1, nullptr, {{"Tag", "JVP4000"}}, {{"DeviceID", 12340001.0}}},
        {"message", 12, -1, nullptr, {}, {{"Message", S("JVP4000 POSITIONER SIMULATOR")}}},
        {"tag", 13, -1, nullptr, {},
         {{"Tag", S("JVP4000")}, {"Descriptor", S("SIMULATED VALVE")}}},
        {"device_information", 15, -1, nullptr, {}, {{"Write Protect Code", 0.0}}},
        {"assembly", 16, -1, nullptr, {}, {{"AssyNumber", 4000.0}}},
        {"additional_status", 48, -1, nullptr, {}, {{"DeviceSpecificStatus#0", 1.0}}},
        {"memory", 129, 0, nullptr, {{"MemoryAddress", "258"}},
         {{"MemoryAddress", 258.0}, {"Memory Data#0", 2.0}, {"Memory Data#15", 17.0}}},
        {"nvm_signature", 129, 126, nullptr, {{"NVMEM Volume Id", "0"}},
         {{"NVMEM Signature#0", 210.0}, {"NVMEM Signature#1", 4.0},
          {"NVMEM Signature#2", double('V')}, {"NVMEM Signature#3", double('N')}}},
        {"firmware", 129, 131, nullptr, {},
         {{"Firmware CRC", 48879.0}, {"BuildDate", S("261130-10:42")}}},
        {"status", 136, -1, nullptr, {},
         {{"CurrentStatus#0", 1.0}, {"HistoryStatus#0", 1.0}, {"CurrentStatus#15", 0.0}}},
        {"switches", 137, -1, nullptr, {},
         {{"DO1 Normal State", 1.0}, {"DO2 Function", 0.0}, {"Input Switch Flag", 0.0}}},
        {"raw", 141, -1, nullptr, {},
         {{"Raw Signal", 12000.0}, {"Raw Position", 16000.0}, {"Lower Position Stop", 2000.0},
          {"Upper Position Stop", 30000.0}, {"Scaled Lowest Temperature", 1800.0},
          {"Scaled Highest Temperature", 3100.0}, {"Scaled Temperature", 2350.0}}},
        {"switch_states", 142, -1, nullptr, {},
         {{"DO Switch State#0", 1.0}, {"DO Switch State#1", 1.0}}},
        {"temperatures", 143, -1, nullptr, {},
         {{"Min Temperature", 1800.0}, {"Max Temperature", 3100.0}, {"Board Temperature", 2350.0}}},
        {"setpoint", 154, -1, nullptr, {},
         {{"Manual Setpoint", 50.0}, {"Signal Setpoint", 50.0}, {"Control Algorithm Mode", 2.0}}},
        {"open_stop", 169, 0, nullptr, {}, {{"adj_OpenStopAdj", 100.0}}},
        {"pneumatic", 170, 167, nullptr, {},
         {{"Boost Threshold#0", 20.0}, {"Boost Threshold#1", 80.0}, {"Boost Offset", 5.0},
          {"Pilot Pressure Saturation Limit Lower", 10.0},
          {"Pilot Pressure Saturation Limit Upper", 90.0},
          {"Low Supply Pressure Pilot Threshold", 25.0}}},
        {"transfer", 170, 177, nullptr, {},
         {{"Bumpless Required", 1.0}, {"Bumpless Speed", 10.0}, {"Position Rate Limits", 100.1}}},
        {"characterization", 170, 179, nullptr, {},
         {{"SP Characterization", 0.0}, {"Pressure Units", 6.0}, {"PV_URV", 100.0},
          {"Air Action", 1.0}}},
        {"tuning_defaults", 170, 189, nullptr, {},
         {{"Default Supply Pressure", 45.0}, {"Tune Aggressiveness", 0.0}}},
        {"position_control_limits", -1, -1, "Read Position Control Limits", {},
         {{"Tight Shut Off", 0.5}, {"Tight Shutoff Enabled", 1.0}, {"Position Limits Upper", 100.0},
          {"Position Limits Protected", 0.0}}},
        {"extended_range", 170, 217, nullptr, {},
         {{"EXT Start Position", 10.0}, {"EXT Stop Position", 90.0}}},
        {"selector", 170, 218, nullptr, {}, {{"PIDData Selector", 0.0}}},
        {"pid_slot_0", -1, -1, "Read PID Slot 0", {},
         {{"PIDData P_0", 100.0}, {"PIDData I_0", 160.0}, {"PIDData D_0", 20.0},
          {"PIDData PADJ_0", 30.0}, {"PIDData BETA_0", -2.0}, {"PIDData POS_COMP_0", 13.0},
          {"PIDData NOLIN1_0", 4.0}}},
        {"pid_slot_7", -1, -1, "Read PID Slot 7", {}, {{"PIDData P_7", 100.0}}},
        {"signature", 192, -1, nullptr, {{"Curve Select", "0"}},
         {{"Signature Data#1", 8.0}, {"Scaled Lower Spring Range", 3000.0},
          {"Scaled Upper Spring Range", 9000.0}, {"Speed Level", 8.0}}},
        {"no_recording", 193, -1, nullptr, {}, {{"Number Of Samples", 0.0}}},
        {"option_config", 200, -1, nullptr, {}, {{"OptionConfig#0", 15.0}, {"OptionConfig#2", 1.0}}},
        {"pressures", 201, -1, nullptr, {},
         {{"Actuator Pressure 1", 22.5}, {"Actuator Pressure 2", 22.5}, {"Supply Pressure", 45.0},
          {"IP Pressure", 9.0}}},
        {"custom_curve", 211, -1, nullptr, {}, {{"Charact Xpoint#0", 0.0}}},
        {"error_limits", 212, -1, nullptr, {},
         {{"Position Error Band", 5.0}, {"Position Error 1 time", 10.0}, {"Near Position", 2.0}}},
        {"signal_range", 213, -1, nullptr, {}, {{"Low Signal", 4.0}, {"High Signal", 20.0}}},
        {"pid", 216, -1, nullptr, {},
         {{"PIDData P", 100.0}, {"PIDData I", 160.0}, {"PIDData DEADZONE", 0.0}, {"Damping", 10.0}}},
        {"mode", 249, -1, nullptr, {}, {{"Device Mode", 1.0}, {"Device Submode", 0.0}}},
        {"busy", 251, -1, nullptr, {}, {{"Busy Flag", 0.0}}},
        // writes, each echoed
        {"write_message", 17, -1, nullptr, {{"Message", "ROUND TRIP"}},
         {{"Message", S("ROUND TRIP")}}},
        {"write_tag", 18, -1, nullptr, {{"Tag", "RT1"}, {"Descriptor", "TABLE"}},
         {{"Tag", S("RT1")}}},
        {"write_assembly", 19, -1, nullptr, {{"AssyNumber", "4660"}}, {{"AssyNumber", 4660.0}}},
        {"write_switches", 134, -1, nullptr,
         {{"DO1 Function", "3"}, {"DO1 Value", "12.5"}, {"DO1 Normal State", "0"},
          {"DO2 Function", "7"}, {"DO2 Value", "-4"}, {"DO2 Normal State", "1"},
          {"Input Switch Flag", "1"}},
         {{"DO1 Value", 12.5}}},
        {"write_setpoint", 155, -1, nullptr, {{"Setpoint Type", "1"}, {"Setpoint Value", "60"}},
         {{"Setpoint Value", 60.0}}},
        {"write_open_stop", 167, 0, nullptr, {{"adj_OpenStopAdj", "75"}},
         {{"adj_OpenStopAdj", 75.0}}},
        {"write_transfer", 171, 177, nullptr,
         {{"Bumpless Required", "0"}, {"Bumpless Speed", "25"},
          {"Position Rate Limits Enabled Lower", "1"}, {"Position Rate Limits Enabled Upper", "0"},
          {"Position Rate Limits", "12.5"}},
         {{"Bumpless Speed", 25.0}}},
        {"write_characterization", 171, 179, nullptr,
         {{"SP Characterization", "-2"}, {"Pressure Units", "7"}, {"PV_LRV", "-5"},
          {"PV_URV", "95"}},
         {{"SP Characterization", -2.0}}},
        {"write_control_limits", -1, -1, "Write Position Control Limits",
         {{"Position Limits Enabled Lower", "1"}, {"Position Limits Enabled Upper", "1"},
          {"Position Limits Lower", "5"}, {"Position Limits Upper", "95"},
          {"Position Limits Protected", "0"}, {"Tight Shutoff Enabled", "0"},
          {"Tight Shut Off", "1.25"}},
         {}},
        {"write_selector", 171, 218, nullptr, {{"PIDData Selector", "2"}},
         {{"PIDData Selector", 2.0}}},
        {"write_curve", 172, -1, nullptr,
         {{"Charact Xpoint#0", "64"}, {"Charact Ypoint#0", "32"}, {"Charact Xpoint#1", "255"},
          {"Charact Ypoint#1", "255"}},
         {{"Charact Xpoint#1", 255.0}}},
        {"write_pid", 173, -1, nullptr,
         {{"PIDData P", "150"}, {"PIDData I", "200"}, {"PIDData D", "30"}, {"PIDData PADJ", "50"},
          {"PIDData BETA", "-4"}, {"PIDData DEADZONE", "20"}, {"PIDData POS_COMP", "10"},
          {"PIDData NONLIN1", "6"}, {"Damping", "12"}},
         {{"PIDData P", 150.0}}},
        {"write_error_limits", 175, -1, nullptr,
         {{"Position Error Band", "7.5"}, {"Position Error 1 enable", "0"},
          {"Position Error 1 time", "30"}, {"Position Error 2 enable", "1"},
          {"Position Error 2 time", "60"}, {"Near Position", "3"}},
         {{"Near Position", 3.0}}},
        {"write_pid_slot_0", -1, -1, "Write PID Slot 0",
         {{"PIDData P_0", "111"}, {"PIDData I_0", "122"}, {"PIDData D_0", "13"},
          {"PIDData PADJ_0", "-14"}, {"PIDData BETA_0", "5"}, {"PIDData DEADZONE_0", "16"},
          {"PIDData POS_COMP_0", "17"}, {"PIDData NOLIN1_0", "7"}},
         {}},
        {"write_signal_range", 181, -1, nullptr, {{"Low Signal", "4.5"}, {"High Signal", "19.5"}},
         {{"High Signal", 19.5}}},
        {"save_signature", 184, -1, nullptr, {{"Curve Select", "1"}}, {{"Curve Select", 1.0}}},
        {"clear_status", 138, -1, nullptr, {{"Fault Flag", "1"}}, {{"Fault Flag", 1.0}}},
        {"reset_counters", 140, -1, nullptr, {}, {}},
        {"setup_mode", 135, -1, nullptr, {{"Device Mode", "0"}}, {{"Device Mode", 0.0}}},
        // setup-only writes
        {"set_ip", 160, -1, nullptr, {{"ipValue_IPOut", "1000"}}, {{"ipValue_IPOut", 1000.0}}},
        {"release_ip", 160, -1, nullptr, {{"ipValue_IPOut", "0"}}, {{"ipValue_IPOut", 0.0}}},
        {"input_4mA", 155, -1, nullptr, {{"Setpoint Type", "0"}, {"Setpoint Value", "4"}},
         {{"Setpoint Type", 0.0}}},
        {"calibrate_low", 185, -1, nullptr,
         {{"Calibration Sensor", "0"}, {"Calibration Type", "0"}, {"Calibration Value", "4.25"}},
         {{"Calibration Value", 4.25}}},
        {"set_stop", 179, -1, nullptr, {{"Stop Low High Flag", "1"}}, {{"Stop Low High Flag", 1.0}}},
        // the writes read back
        {"mode_back", 249, -1, nullptr, {}, {{"Device Mode", 0.0}}},
        {"calibration_shows", 2, -1, nullptr, {}, {{"Signal", 4.25}}},
        {"message_back", 12, -1, nullptr, {}, {{"Message", S("ROUND TRIP")}}},
        {"tag_back", 13, -1, nullptr, {}, {{"Tag", S("RT1")}, {"Descriptor", S("TABLE")}}},
        {"assembly_back", 16, -1, nullptr, {}, {{"AssyNumber", 4660.0}}},
        {"switches_back", 137, -1, nullptr, {},
         {{"DO1 Function", 3.0}, {"DO1 Value", 12.5}, {"DO1 Normal State", 0.0},
          {"DO2 Function", 7.0}, {"DO2 Value", -4.0}, {"Input Switch Flag", 1.0}}},
        {"setpoint_back", 154, -1, nullptr, {}, {{"Manual Setpoint", 60.0}}},
        {"open_stop_back", 169, 0, nullptr, {}, {{"adj_OpenStopAdj", 75.0}}},
        {"transfer_back", 170, 177, nullptr, {},
         {{"Bumpless Required", 0.0}, {"Bumpless Speed", 25.0},
          {"Position Rate Limits Enabled Lower", 1.0}, {"Position Rate Limits", 12.5}}},
        {"characterization_back", 170, 179, nullptr, {},
         {{"SP Characterization", -2.0}, {"Pressure Units", 7.0}, {"PV_LRV", -5.0},
          {"PV_URV", 95.0}}},
        {"control_limits_back", -1, -1, "Read Position Control Limits", {},
         {{"Position Limits Enabled Lower", 1.0}, {"Position Limits Lower", 5.0},
          {"Position Limits Upper", 95.0}, {"Tight Shutoff Enabled", 0.0},
          {"Tight Shut Off", 1.25}}},
        {"selector_back", 170, 218, nullptr, {}, {{"PIDData Selector", 2.0}}},
        {"curve_back", 211, -1, nullptr, {},
         {{"Charact Xpoint#0", 64.0}, {"Charact Ypoint#0", 32.0}, {"Charact Xpoint#1", 255.0}}},
        {"pid_back", 216, -1, nullptr, {},
         {{"PIDData P", 150.0}, {"PIDData I", 200.0}, {"PIDData D", 30.0}, {"PIDData PADJ", 50.0},
          {"PIDData BETA", -4.0}, {"PIDData DEADZONE", 20.0}, {"PIDData POS_COMP", 10.0},
          {"PIDData NONLIN1", 6.0}, {"Damping", 12.0}}},
        {"pid_in_selected_slot", -1, -1, "Read PID Slot 2", {},
         {{"PIDData P_2", 150.0}, {"PIDData NOLIN1_2", 6.0}}},
        {"pid_slot_0_back", -1, -1, "Read PID Slot 0", {},
         {{"PIDData P_0", 111.0}, {"PIDData I_0", 122.0}, {"PIDData D_0", 13.0},
          {"PIDData PADJ_0", -14.0}, {"PIDData BETA_0", 5.0}, {"PIDData DEADZONE_0", 16.0},
          {"PIDData POS_COMP_0", 17.0}, {"PIDData NOLIN1_0", 7.0}}},
        {"error_limits_back", 212, -1, nullptr, {},
         {{"Position Error Band", 7.5}, {"Position Error 1 enable", 0.0},
          {"Position Error 1 time", 30.0}, {"Position Error 2 enable", 1.0},
          {"Position Error 2 time", 60.0}, {"Near Position", 3.0}}},
        {"signal_range_back", 213, -1, nullptr, {}, {{"Low Signal", 4.5}, {"High Signal", 19.5}}},
        {"saved_signature", 192, -1, nullptr, {{"Curve Select", "1"}},
         {{"Signature Data#1", 8.0}, {"Scaled Lower Spring Range", 3000.0}}},
        {"baseline_signature", 192, -1, nullptr, {{"Curve Select", "2"}},
         {{"Signature Data#1", 10.0}, {"Scaled Lower Spring Range", 3020.0}}},
        {"status_cleared", 136, -1, nullptr, {},
         {{"CurrentStatus#0", 0.0}, {"HistoryStatus#0", 0.0}}},
        // procedures, each stopped by 253
        {"auto_tune", 189, -1, nullptr,
         {{"Default Supply Pressure", "40"}, {"Tune Aggressiveness", "-2"}, {"Tune Flags", "0"}},
         {{"Tune Aggressiveness", -2.0}}},
        {"tuning_busy", 251, -1, nullptr, {}, {{"Busy Flag", 1.0}}},
        {"stop_tuning", 253, -1, nullptr, {}, {}},
        {"tuning_entry_kept", 170, 189, nullptr, {}, {{"Default Supply Pressure", 40.0}}},
        {"find_stops", 180, -1, nullptr, {}, {}},
        {"stop_find_stops", 253, -1, nullptr, {}, {}},
        {"signature_start", 190, -1, nullptr, {{"Speed Level", "12"}, {"Param3", "0"}},
         {{"Speed Level", 12.0}}},
        {"signature_busy", 251, -1, nullptr, {}, {{"Busy Flag", 1.0}}},
        {"stop_signature", 253, -1, nullptr, {}, {}},
        {"before_read", 191, -1, nullptr, {}, {}},
        {"reset_to_factory", 183, -1, nullptr, {}, {}},
        {"factory_transfer", 170, 177, nullptr, {}, {{"Bumpless Speed", 10.0}}},
        {"reset_flag", 38, -1, nullptr, {}, {}},
        {"polling_address", 6, -1, nullptr, {{"PollingAddress", "0"}}, {{"PollingAddress", 0.0}}},
        {"device_reset", 42, -1, nullptr, {}, {}},
    };
}

// Puts one simulated positioner on the line of the base fixture, connects the library to it
// through the real server, and hands the connected device to the test. Requests start from
// m_device, pass through the server and are answered by m_model, so an expected value in the table
// is checked against what the model holds and not against the map alone. The line, the server and
// the notifier come from SimulatedLineTest; only the model and the device pointer are added here.
class Kv65ccRoundTripTest : public SimulatedLineTest {
protected:
    // The steps run from the far end of the connection to the near end: device state, model,
    // server, then library. Connecting already needs answers from the device, so the model has to
    // be in place before the last step. A new setup step that changes what the device reports
    // belongs before StartLine.
    void SetUp() override {
        // The device state goes onto the line first, because Install is then given this same line
        // to work on. Everything the line carries is set before StartLine, so the server does not
        // start on a line with no positioner.
        m_line.AddDevice(kv::hartsim::Jvp4000DeviceState(0, 3));
        // The third argument is left empty, and the read rows at the head of the table depend on
        // the values the model then starts with: Signal 12, Position 50, Device Mode 1 and the tag
        // JVP4000. Passing something else here, or changing the model's starting values, means
        // going through those rows again. The later rows depend less on it, since they mostly read
        // back what earlier rows wrote.
        m_model = kv::hartsim::Jvp4000Model::Install(m_line, 0, {});
        // A fatal assertion inside a helper returns only from that helper, so without this wrapper
        // SetUp would carry on after a failed start. With it SetUp returns at once, and googletest
        // skips the test body after a fatal failure in SetUp, so no row runs against a line that
        // never came up.
        ASSERT_NO_FATAL_FAILURE(StartLine());
        // Connects through the running server and leaves the device in m_device, which the test
        // body dereferences without a check; the wrapper is what stops the test when connecting
        // fails. The numbers 101 and 204 are the same MfgID and DeviceType that the identity row
        // expects from command 0, so the two places must change together. The notifier's boxes are
        // passed along here, and the same list is looked at again after the last row.
        ASSERT_NO_FATAL_FAILURE(
            ConnectWithMap(*m_server, m_device, KV_DEVICES_FOLDER, 101, 204,
                           m_notifier.Boxes()));
    }

    // Holds a share of the model for the whole test, although the test body does not use it: the
    // values are checked through the library only. As a member of the derived class it is released
    // before the base fixture's members are destroyed, so this share is gone by the time they are.
    std::shared_ptr<kv::hartsim::Jvp4000Model> m_model;
    // Null until ConnectWithMap has run. It is a plain pointer and this fixture does not delete
    // it, so it must not be used after whatever owns the device has gone.
    CHartDevice* m_device = nullptr;
};

// The whole table is one test because its rows share one model and build on each other; split into
// separate tests, each would start from a fresh model and the read-back rows would fail. For
// example, write_selector picks slot 2, write_pid then sends P = 150, and pid_in_selected_slot
// expects PIDData P_2 to be 150, while slot 0 keeps the 111 written by its own canned command.
TEST_F(Kv65ccRoundTripTest, EveryCommandBuildsAndUnpacksTheModelsValues) {
    // Rows must run in table order. identity_by_tag asks for JVP4000 and so comes before write_tag
    // changes the tag to RT1. setup_mode sets Device Mode to 0 ahead of the setup-only writes.
    // calibrate_low sends 4.25 after the input was set to 4, and calibration_shows then expects
    // Signal 4.25. reset_to_factory comes after the read-backs, since it returns Bumpless Speed
    // from the written 25 to 10. A row with no expected values, such as write_control_limits,
    // checks no value itself; control_limits_back does that for it.
    RunMapRows(*m_device, Rows());
    // Checked apart from the rows, because a row can unpack the right values while the library
    // still raises a message box. On failure the text of the first box is printed; the empty check
    // in front of [0] keeps an empty list from being indexed.
    EXPECT_TRUE(m_notifier.Boxes().empty())
        << (m_notifier.Boxes().empty() ? "" : m_notifier.Boxes()[0].text);
}

}  // namespace kv65cc_round_trip_test
}  // namespace kv::devframework::test
