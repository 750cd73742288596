/*
 * Checks how ParseCommandLine turns an argument list into SimulatorOptions or an error text, and
 * that UsageText names the switches and keys. Nearly all of it is one table: a row holds the
 * arguments and either a part of the expected error or a function that inspects the options. The
 * single parameterised test runs the parser on each row and takes one of the two paths. Rows go
 * from plain devices and line switches through HART-IP, descriptions and gateways to the built-in
 * models, with refused inputs beside the accepted ones.
 */
#include "kv/hartsim/CommandLine.h"

#include <gtest/gtest.h>

#include <functional>

namespace kv::hartsim {
namespace {

using namespace std::chrono_literals;

// A row with an error text has no check, and a row without one must have a check, because the test
// calls it unconditionally on success.
struct CommandLineCase {
    const char* name;
    // The views point at string literals in the table, which live for the whole run, so copying a
    // row is harmless.
    std::vector<std::string_view> args;
    const char* error;  // a part of the expected error; nullptr: success
    // Left empty by the rows that expect an error; calling an empty std::function would throw.
    std::function<void(const SimulatorOptions&)> check;
};

// Lets GoogleTest show the row's name in its output instead of a byte dump.
void PrintTo(const CommandLineCase& c, std::ostream* os) { *os << c.name; }

// Builds the table. The first field also becomes the test's name suffix, so it must be unique and
// made of letters, digits and underscores. To add a row, give either an error fragment or a check
// and put nullptr in the other place.
std::vector<CommandLineCase> CommandLineCases() {
    return {
        {"defaults", {}, nullptr,
         [](const SimulatorOptions& o) {
             // No arguments still give one device. ASSERT returns from the lambda only, which is
             // enough to protect the indexing below; it compiles because the lambda returns void.
             ASSERT_EQ(o.devices.size(), 1u);
             EXPECT_EQ(o.devices[0].pollingAddress, 0);
             EXPECT_EQ(o.devices[0].tag, "TAG1");
             EXPECT_TRUE(o.port.empty());
             EXPECT_FALSE(o.pace);
             EXPECT_EQ(o.preambles, 5u);
             // The default seed is a fixed number, so two runs without --seed start from the same
             // one.
             EXPECT_EQ(o.seed, 1u);
             EXPECT_TRUE(o.logPath.empty());
             EXPECT_FALSE(o.bootLoader);
         }},
        {"two_default_devices", {"--devices", "2"}, nullptr,
         [](const SimulatorOptions& o) {
             ASSERT_EQ(o.devices.size(), 2u);
             // Generated devices count up together: the device at index 1 gets address 1, tag TAG2
             // and id 2, while index 0 has address 0 and TAG1.
             EXPECT_EQ(o.devices[1].pollingAddress, 1);
             EXPECT_EQ(o.devices[1].tag, "TAG2");
             EXPECT_EQ(o.devices[1].deviceId, 2u);
             // A nonzero address parks the loop current, the same rule that command 6 applies when
             // no mode is given.
             EXPECT_FALSE(o.devices[1].loopCurrentEnabled);
         }},
        {"explicit_devices",
         {"--device", "polling=1,tag=pt101,mfr=0x26,type=0x11,id=0x000102,rev=5",
          "--device", "polling=2,longtag=Boiler feed pump,burst=3,burstms=250,pv=12.5,wp=1"},
         nullptr,
         [](const SimulatorOptions& o) {
             ASSERT_EQ(o.devices.size(), 2u);
             const DeviceState& a = o.devices[0];
             EXPECT_EQ(a.pollingAddress, 1);
             // No key asked for this: polling=1 alone switches the loop current off.
             EXPECT_FALSE(a.loopCurrentEnabled);
             // The tag was given as pt101. Lower case is turned into upper case, not refused.
             EXPECT_EQ(a.tag, "PT101");
             // Numbers may be given in hexadecimal with 0x; other rows use decimal for the same
             // kind of key.
             EXPECT_EQ(a.manufacturerId, 0x26);
             EXPECT_EQ(a.deviceType, 0x11);
             EXPECT_EQ(a.deviceId, 0x000102u);
             EXPECT_EQ(a.universalRevision, 5);
             const DeviceState& b = o.devices[1];
             // The long tag is a byte array read here as a C string, so the comparison also
             // requires a zero byte right after the 16 characters.
             EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.longTag.data())),
                       "Boiler feed pump");
             EXPECT_EQ(b.burstCommand, 3);
             // burstms counts milliseconds, and burst= names the command that is sent.
             EXPECT_EQ(b.burstPeriod, 250ms);
             EXPECT_FLOAT_EQ(b.variables[0].value, 12.5F);
             EXPECT_TRUE(b.writeProtected);
         }},
        {"line_switches",
         {"--port", "/dev/ttyUSB0", "--pace", "--preambles", "10", "--fault-rate", "noreply=0.1",
          "--fault-rate", "busy=0.05", "--seed", "42", "--log", "-", "--second-master", "1500"},
         nullptr,
         [](const SimulatorOptions& o) {
             EXPECT_EQ(o.port, "/dev/ttyUSB0");
             EXPECT_TRUE(o.pace);
             EXPECT_EQ(o.preambles, 10u);
             // --fault-rate may be repeated; the entries are collected in the order given instead
             // of the last one winning.
             ASSERT_EQ(o.faultRates.size(), 2u);
             EXPECT_EQ(o.faultRates[0].first, FaultKind::NoReply);
             EXPECT_DOUBLE_EQ(o.faultRates[0].second, 0.1);
             EXPECT_EQ(o.faultRates[1].first, FaultKind::Busy);
             EXPECT_EQ(o.seed, 42u);
             // A single dash is accepted as a value for --log, although it starts like a switch,
             // and is stored unchanged.
             EXPECT_EQ(o.logPath, "-");
             EXPECT_EQ(o.secondMasterPeriod, 1500ms);
         }},
        {"help", {"--help"}, nullptr, [](const SimulatorOptions& o) { EXPECT_TRUE(o.help); }},
        {"serial_by_default", {}, nullptr,
         [](const SimulatorOptions& o) {
             // An empty optional stands for the serial line. That keeps it apart from port 0,
             // which a later row gives explicitly.
             EXPECT_FALSE(o.hartIpPort.has_value());
             EXPECT_FALSE(o.gateway);
             // The list runs parallel to the devices, with an empty string for a device that has
             // no description.
             EXPECT_EQ(o.descriptionPaths, std::vector<std::string>{""});
         }},
        {"hartip_default_port", {"--hartip"}, nullptr,
         [](const SimulatorOptions& o) {
             // --hartip works without a value and then means 5094. In the row that follows it with
             // --port, the next switch is not taken for the port number.
             EXPECT_EQ(o.hartIpPort, 5094);
             EXPECT_EQ(o.devices.size(), 1u);
         }},
        {"hartip_any_port", {"--hartip", "0", "--devices", "2"}, nullptr,
         [](const SimulatorOptions& o) {
             // Zero is a valid port and must not be mistaken for an absent one; 65536 is the first
             // number refused.
             EXPECT_EQ(o.hartIpPort, 0);
             EXPECT_EQ(o.devices.size(), 2u);
             EXPECT_EQ(o.descriptionPaths.size(), 2u);
         }},
        {"hartip_port_too_big", {"--hartip", "65536"}, "from 0 to 65535", nullptr},
        {"hartip_with_serial_port", {"--hartip", "--port", "/dev/ttyS0"}, "serial line", nullptr},
        {"hartip_with_second_master", {"--hartip", "0", "--second-master", "100"}, "serial line",
         nullptr},
        {"boot_loader", {"--boot-loader", "--device", "type=201"}, nullptr,
         [](const SimulatorOptions& o) {
             EXPECT_TRUE(o.bootLoader);
             // --boot-loader adds no device of its own, so the count stays at the one from
             // --device.
             ASSERT_EQ(o.devices.size(), 1u);
             EXPECT_EQ(o.devices[0].deviceType, 201);
         }},
        {"boot_loader_over_hartip", {"--hartip", "0", "--boot-loader"}, "serial line", nullptr},
        {"boot_loader_with_gateway", {"--gateway", "--boot-loader"}, "serial line", nullptr},
        {"describe_makes_a_device", {"--describe", "positioner.txt"}, nullptr,
         [](const SimulatorOptions& o) {
             // --describe with no device before it creates the default device and attaches the
             // description to that.
             ASSERT_EQ(o.devices.size(), 1u);
             EXPECT_EQ(o.devices[0].tag, "TAG1");
             EXPECT_EQ(o.descriptionPaths, std::vector<std::string>{"positioner.txt"});
         }},
        {"describe_the_last_device",
         {"--device", "polling=0", "--device", "polling=1", "--describe", "level.txt"}, nullptr,
         [](const SimulatorOptions& o) {
             ASSERT_EQ(o.devices.size(), 2u);
             // The description goes to the device named last before it, so the first of the two
             // keeps an empty path. After --devices the parser refuses --describe, as the next row
             // expects.
             EXPECT_EQ(o.descriptionPaths, (std::vector<std::string>{"", "level.txt"}));
         }},
        {"describe_with_devices", {"--devices", "2", "--describe", "a.txt"}, "either", nullptr},
        {"gateway_with_sub_devices",
         {"--hartip", "0", "--gateway", "delay=0,tag=GW9", "--subdevice", "tag=PT1,id=0x101",
          "--subdevice", "behind=1,tag=PT2", "--subdevice", "card=0,channel=9,tag=PT3",
          "--describe", "pos.txt"},
         nullptr,
         [](const SimulatorOptions& o) {
             EXPECT_TRUE(o.gateway);
             // Zero must survive as a real setting; without the key the delay is 500 ms, as
             // gateway_default shows.
             EXPECT_EQ(o.gatewayDelay, 0ms);
             // One --gateway value mixes the gateway's own keys, such as delay, with ordinary
             // device settings, such as tag, and the latter land in gatewayDevice.
             EXPECT_EQ(o.gatewayDevice.tag, "GW9");
             // With a gateway the usual default device is not created, since devices are given
             // through --subdevice.
             EXPECT_TRUE(o.devices.empty());
             ASSERT_EQ(o.subDevices.size(), 3u);
             const auto& first = o.subDevices[0];
             EXPECT_EQ(first.state.tag, "PT1");
             EXPECT_EQ(first.state.deviceId, 0x101u);
             // A sub-device without a polling key keeps address 0 and therefore its loop current;
             // its place is given by card and channel.
             EXPECT_EQ(first.state.pollingAddress, 0);
             EXPECT_TRUE(first.state.loopCurrentEnabled);
             EXPECT_EQ(first.card, 0);
             // Channels handed out automatically start at 1, while cards start at 0.
             EXPECT_EQ(first.channel, 1);
             // Zero means connected to the gateway directly. Other values are the one-based number
             // of a sub-device, so behind=1 names the first.
             EXPECT_EQ(first.behind, 0u);
             EXPECT_EQ(o.subDevices[1].behind, 1u);
             // Numbering starts afresh behind an adapter: this second sub-device gets channel 1,
             // whereas without behind= it would get 2.
             EXPECT_EQ(o.subDevices[1].channel, 1) << "the first channel behind the adapter";
             // An explicit channel overrides the automatic count.
             EXPECT_EQ(o.subDevices[2].channel, 9);
             // As with plain devices, --describe belongs to the sub-device given last.
             EXPECT_EQ(o.subDevices[2].descriptionPath, "pos.txt");
             EXPECT_TRUE(o.subDevices[0].descriptionPath.empty());
         }},
        {"gateway_default", {"--gateway", "--subdevice", "tag=A", "--subdevice", "tag=B"}, nullptr,
         [](const SimulatorOptions& o) {
             EXPECT_TRUE(o.gateway);
             EXPECT_EQ(o.gatewayDelay, 500ms);
             EXPECT_EQ(o.gatewayDevice.tag, "GW1");
             ASSERT_EQ(o.subDevices.size(), 2u);
             // Both hang directly on the gateway, so the second one takes the next channel.
             EXPECT_EQ(o.subDevices[1].channel, 2);
             // Neither row gives an id, so the parser must hand out different ones. The exact
             // values are left open here.
             EXPECT_NE(o.subDevices[0].state.deviceId, o.subDevices[1].state.deviceId);
         }},
        {"gateway_bad_delay", {"--gateway", "delay=soon"}, "--gateway: invalid gateway delay",
         nullptr},
        {"gateway_bad_setting", {"--gateway", "colour=red"}, "unknown device setting", nullptr},
        {"gateway_and_device", {"--gateway", "--device", "polling=1"}, "--subdevice", nullptr},
        {"subdevice_without_gateway", {"--subdevice", "tag=A"}, "needs --gateway", nullptr},
        {"subdevice_behind_itself", {"--gateway", "--subdevice", "behind=1"}, "invalid behind",
         nullptr},
        {"subdevice_bad_card", {"--gateway", "--subdevice", "card=256"}, "invalid card", nullptr},
        {"unknown_switch", {"--bogus"}, "unknown argument \"--bogus\"", nullptr},
        {"missing_value", {"--devices"}, "--devices needs a value", nullptr},
        {"zero_devices", {"--devices", "0"}, "from 1 to 64", nullptr},
        {"too_many_devices", {"--devices", "65"}, "from 1 to 64", nullptr},
        {"devices_not_a_number", {"--devices", "2x"}, "from 1 to 64", nullptr},
        {"both_device_forms", {"--devices", "2", "--device", "polling=3"}, "either", nullptr},
        {"unknown_device_key", {"--device", "colour=red"}, "unknown device setting \"colour\"",
         nullptr},
        {"device_item_without_value", {"--device", "polling"}, "needs KEY=VALUE", nullptr},
        {"polling_too_high", {"--device", "polling=64"}, "invalid polling address", nullptr},
        {"negative_number", {"--device", "id=-1"}, "invalid device id", nullptr},
        {"id_above_24_bits", {"--device", "id=0x1000000"}, "invalid device id", nullptr},
        {"manufacturer_above_byte", {"--device", "mfr=256"}, "invalid manufacturer id", nullptr},
        {"revision_4", {"--device", "rev=4"}, "revision must be 5, 6 or 7", nullptr},
        {"tag_too_long", {"--device", "tag=ABCDEFGHI"}, "tag must be at most 8", nullptr},
        {"tag_unpackable", {"--device", "tag=A~B"}, "tag must be at most 8", nullptr},
        {"long_tag_too_long", {"--device", "longtag=0123456789012345678901234567890123"},
         "long tag", nullptr},
        {"pv_not_a_number", {"--device", "pv=high"}, "invalid pv", nullptr},
        {"preambles_too_few", {"--preambles", "1"}, "from 2 to 30", nullptr},
        {"fault_kind_unknown", {"--fault-rate", "fire=0.1"}, "unknown fault kind", nullptr},
        {"fault_rate_missing", {"--fault-rate", "busy"}, "KIND=P", nullptr},
        {"fault_rate_above_one", {"--fault-rate", "busy=1.5"}, "KIND=P", nullptr},
        {"seed_not_a_number", {"--seed", "abc"}, "invalid seed", nullptr},
        {"model_alone_is_the_line", {"--model", "pallas"}, nullptr,
         [](const SimulatorOptions& o) {
             // A model counts as something on the line, so the default device is not added. Plain
             // devices appear beside a model only when asked for.
             EXPECT_TRUE(o.devices.empty());
             ASSERT_EQ(o.models.size(), 1u);
             // The model brings its own default address of 15, which leaves the low addresses to
             // plain devices.
             EXPECT_EQ(o.models[0].state.pollingAddress, 15);
             EXPECT_EQ(o.models[0].state.manufacturerId, 101);
             EXPECT_EQ(o.models[0].state.deviceType, 205);
             EXPECT_EQ(o.models[0].state.universalRevision, 7);
         }},
        {"model_beside_devices_with_its_keys",
         {"--devices", "2", "--model", "pallas,polling=5,variant=lancet,busy=4,busycode=34,"
                                       "eventbusy=2,eventcode=8,events=3,password=SECRET,tag=AD1"},
         nullptr,
         [](const SimulatorOptions& o) {
             // The two plain devices take addresses 0 and 1 and the model moves to 5, so the line
             // has three distinct addresses.
             ASSERT_EQ(o.devices.size(), 2u);
             ASSERT_EQ(o.models.size(), 1u);
             const ModelOptions& m = o.models[0];
             EXPECT_EQ(m.state.pollingAddress, 5);
             // The variant changes the identity the model reports: 224 and 172 here instead of the
             // default 101 and 205.
             EXPECT_EQ(m.state.manufacturerId, 224);
             EXPECT_EQ(m.state.deviceType, 172);
             EXPECT_EQ(m.state.tag, "AD1");
             // The short keys come in pairs of a count and a code: busy and busycode for the
             // refresh, eventbusy and eventcode for event writes. The checks make sure the pairs
             // are not swapped.
             EXPECT_EQ(m.pallas.refreshBusyAnswers, 4u);
             EXPECT_EQ(m.pallas.refreshBusyCode, 34);
             EXPECT_EQ(m.pallas.eventWriteBusyAnswers, 2u);
             EXPECT_EQ(m.pallas.eventWriteCode, 8);
             EXPECT_EQ(m.pallas.events, 3u);
             EXPECT_EQ(m.pallas.password, "SECRET");
         }},
        {"two_models", {"--model", "pallas,polling=15", "--model", "pallas,polling=16,id=7"},
         nullptr,
         [](const SimulatorOptions& o) {
             ASSERT_EQ(o.models.size(), 2u);
             // The same model may appear twice if the addresses differ. With both left at 15 the
             // row models_share_an_address expects a refusal.
             EXPECT_EQ(o.models[1].state.pollingAddress, 16);
             EXPECT_EQ(o.models[1].state.deviceId, 7u);
         }},
        {"model_behind_a_gateway", {"--gateway", "--subdevice", "model=pallas,variant=guarded"},
         nullptr,
         [](const SimulatorOptions& o) {
             ASSERT_EQ(o.subDevices.size(), 1u);
             // Must hold before the model is dereferenced below; reading an empty optional is
             // undefined behaviour.
             ASSERT_TRUE(o.subDevices[0].model.has_value());
             EXPECT_EQ(o.subDevices[0].model->pallas.variant,
                       PallasOptions::Variant::GuardedFirmware);
             // Behind a gateway the model takes the sub-device default of 0, not the 15 it has on
             // a line of its own.
             EXPECT_EQ(o.subDevices[0].state.pollingAddress, 0);
             EXPECT_EQ(o.subDevices[0].state.deviceType, 205);
         }},
        {"model_alerts", {"--model", "pallas,alerts=3:19"}, nullptr,
         [](const SimulatorOptions& o) {
             ASSERT_EQ(o.models.size(), 1u);
             // Lists inside a value are separated by colons, because commas already separate the
             // keys. 19 is the highest alert accepted, and the next row tries 20.
             EXPECT_EQ(o.models[0].pallas.alerts, (std::vector<std::size_t>{3, 19}));
         }},
        {"model_alert_out_of_range", {"--model", "pallas,alerts=3:20"}, "alert (0-19)", nullptr},
        {"model_unknown", {"--model", "kettle"}, "unknown model \"kettle\"", nullptr},
        {"model_bad_key", {"--model", "pallas,colour=red"}, "--model pallas,colour=red: unknown device setting \"colour\"", nullptr},
        {"model_bad_variant", {"--model", "pallas,variant=blue"}, "variant must be", nullptr},
        {"model_bad_busy_code", {"--model", "pallas,busycode=8"}, "busycode must be 32, 33 or 34", nullptr},
        {"model_too_many_events", {"--model", "pallas,events=13"}, "events", nullptr},
        {"model_no_events", {"--model", "pallas,events=0"}, "events must be 1 to 12", nullptr},
        {"model_long_password", {"--model", "pallas,password=ELEVENCHARS"}, "at most 10", nullptr},
        {"jvp2xr_keys",
         {"--model", "jvp2xr,polling=3,firmware=3.1.5,revision=5,variant=single,writeprotect=1,"
                     "autotune=fail,faults=000400000000,signal=8000,bursting=1,memory=jm4"},
         nullptr,
         [](const SimulatorOptions& o) {
             ASSERT_EQ(o.models.size(), 1u);
             const ModelOptions& m = o.models[0];
             EXPECT_EQ(m.state.pollingAddress, 3);
             EXPECT_EQ(m.state.manufacturerId, 101);
             EXPECT_EQ(m.state.deviceType, 202);
             // The model's revision= key sets the universal revision. The three revisions below
             // come from firmware= instead.
             EXPECT_EQ(m.state.universalRevision, 5);
             // firmware=3.1.5 is split into hardware revision 3, device revision 1 and software
             // revision 5.
             EXPECT_EQ(m.state.hardwareRevision, 3);
             EXPECT_EQ(m.state.deviceRevision, 1);
             EXPECT_EQ(m.state.softwareRevision, 5);
             EXPECT_TRUE(m.state.writeProtected);
             // variant=single shows up as bit 0x02 in the second option byte. The mask leaves the
             // other bits of that byte unchecked.
             EXPECT_EQ(m.jvp2xr.optionConfig[1] & 0x02, 0x02);
             EXPECT_EQ(m.jvp2xr.autoTune, Jvp2XrOptions::AutoTune::Fail);
             // faults= is read as hex digits, two to a byte: 00 04 00 00 00 00 puts 0x04 at index
             // 1.
             EXPECT_EQ(m.jvp2xr.faults[1], 0x04);
             // The signal is given in microamperes and kept in milliamperes: 8000 becomes 8.0. The
             // jvp4000 key of the same name takes milliamperes directly.
             EXPECT_FLOAT_EQ(m.jvp2xr.signalMa, 8.0F);
             EXPECT_TRUE(m.jvp2xr.bursting);
             ASSERT_TRUE(m.jvp2xr.memoryLayout.has_value());
             // Written as jm4 in the arguments, so upper and lower case are both taken for the
             // memory name.
             EXPECT_EQ(m.jvp2xr.memoryLayout->family, kvmemory::Family::Jm);
             EXPECT_EQ(m.jvp2xr.memoryLayout->version, 4);
         }},
        {"jvp2xr_firmware_4_is_hart_6", {"--model", "jvp2xr,revision=5,firmware=40101,variant=206"},
         nullptr,
         [](const SimulatorOptions& o) {
             ASSERT_EQ(o.models.size(), 1u);
             // Here firmware=40101 follows revision=5 and raises the revision to 6. With the two
             // keys the other way round, the row jvp2xr_firmware_4_at_revision_5 expects an error,
             // so the order of these keys matters.
             EXPECT_EQ(o.models[0].state.universalRevision, 6);
             // variant= also takes a number, which then becomes the device type.
             EXPECT_EQ(o.models[0].state.deviceType, 206);
             EXPECT_EQ(o.models[0].state.hardwareRevision, 4);
         }},
        {"jvp2xr_behind_a_gateway", {"--gateway", "--subdevice", "model=jvp2xr,revision=5"},
         nullptr,
         [](const SimulatorOptions& o) {
             ASSERT_EQ(o.subDevices.size(), 1u);
             ASSERT_TRUE(o.subDevices[0].model.has_value());
             EXPECT_EQ(o.subDevices[0].model->name, "jvp2xr");
             EXPECT_EQ(o.subDevices[0].state.deviceType, 202);
             // revision= reaches a model through --subdevice as it does through --model.
             EXPECT_EQ(o.subDevices[0].state.universalRevision, 5);
         }},
        {"jvp2xr_firmware_4_at_revision_5", {"--model", "jvp2xr,firmware=40101,revision=5"},
         "firmware 4.x.x needs revision 6", nullptr},
        {"jvp2xr_bad_firmware", {"--model", "jvp2xr,firmware=3.x"}, "firmware must be", nullptr},
        {"jvp2xr_bad_variant", {"--model", "jvp2xr,variant=triple"}, "variant must be", nullptr},
        {"jvp2xr_bad_options", {"--model", "jvp2xr,options=57"}, "options must be 32 hex digits",
         nullptr},
        {"jvp2xr_bad_memory", {"--model", "jvp2xr,memory=KV1"},
         "memory must be KV2 to KV9 or JM0 to JM8", nullptr},
        {"jvp2xr_bad_bursting", {"--model", "jvp2xr,bursting=yes"}, "bursting must be 0 or 1",
         nullptr},
        {"jvp2xr_bad_key", {"--model", "jvp2xr,colour=red"},
         "--model jvp2xr,colour=red: unknown device setting \"colour\"", nullptr},
        {"model_address_taken", {"--devices", "2", "--model", "pallas,polling=1"},
         "--model pallas: polling address 1 is taken", nullptr},
        {"models_share_an_address", {"--model", "pallas", "--model", "pallas"},
         "polling address 15 is taken", nullptr},
        {"model_with_a_gateway", {"--gateway", "--model", "pallas"}, "not with --gateway", nullptr},
        // jvp4000
        {"jvp4000_at_address_1", {"--devices", "1", "--model", "jvp4000,polling=1"}, nullptr,
         [](const SimulatorOptions& o) {
             ASSERT_EQ(o.models.size(), 1u);
             const ModelOptions& m = o.models[0];
             EXPECT_EQ(m.name, "jvp4000");
             EXPECT_EQ(m.state.pollingAddress, 1);
             EXPECT_EQ(m.state.manufacturerId, 101);
             EXPECT_EQ(m.state.deviceType, 204);
             EXPECT_EQ(m.state.universalRevision, 5);
             // Rebuilds the byte that command 0 sends. The shift binds tighter than the bitwise
             // or, so 3 means hardware revision 0 with signaling code 3.
             EXPECT_EQ(m.state.hardwareRevision << 3 | m.state.physicalSignaling, 3);
         }},
        {"jvp4000_keys",
         {"--model", "jvp4000,hwrev=0x0B,devrev=2,swrev=4,type=205,wp=1,options=7:32,submode=2,"
                     "marginal=1,modedelay=3,refusemode=1,airaction=0,findstops=fail,"
                     "signature=fail,autotune=55,faults=2:33,signal=8.5,proctime=2000"},
         nullptr,
         [](const SimulatorOptions& o) {
             ASSERT_EQ(o.models.size(), 1u);
             const ModelOptions& m = o.models[0];
             const Jvp4000Options& j = m.jvp4000;
             // hwrev is the whole wire byte: 0x0B is 00001 011 in binary, which splits into
             // revision 1 and, on the next line, signaling code 3.
             EXPECT_EQ(m.state.hardwareRevision, 1);
             EXPECT_EQ(m.state.physicalSignaling, 3);
             EXPECT_EQ(m.state.deviceRevision, 2);
             EXPECT_EQ(m.state.softwareRevision, 4);
             EXPECT_EQ(m.state.deviceType, 205);
             EXPECT_TRUE(m.state.writeProtected);
             EXPECT_EQ(j.optionConfig[0], 7);
             EXPECT_EQ(j.optionConfig[1], 32);
             // Two option bytes were given, and the ones after them stay zero. The row with 17
             // values expects a refusal.
             EXPECT_EQ(j.optionConfig[2], 0);
             // submode=2 supplies the low bits and marginal=1 adds the top bit: 0x02 | 0x80 =
             // 0x82.
             EXPECT_EQ(j.submode, 0x82);
             EXPECT_EQ(j.modeDelayReads, 3u);
             EXPECT_TRUE(j.refuseModeChange);
             EXPECT_FALSE(j.airToOpen);
             EXPECT_EQ(j.findStops, Jvp4000Options::Outcome::Fail);
             EXPECT_EQ(j.signature, Jvp4000Options::Outcome::Fail);
             // autotune takes a number here: 55 means a good outcome that ends with that code. The
             // row with 9 shows that codes start at 10.
             EXPECT_EQ(j.autoTune, Jvp4000Options::Outcome::Good);
             EXPECT_EQ(j.autoTuneCode, 55);
             // Unlike the hex string of jvp2xr, these are bit numbers, from 0 to 47, kept as a
             // list.
             EXPECT_EQ(j.faults, (std::vector<std::size_t>{2, 33}));
             EXPECT_FLOAT_EQ(j.signal, 8.5F);
             EXPECT_EQ(j.procedureTime, 2000ms);
         }},
        {"jvp4000_bad_key", {"--model", "jvp4000,colour=red"},
         "--model jvp4000,colour=red: unknown device setting \"colour\"", nullptr},
        {"jvp4000_bad_outcome", {"--model", "jvp4000,findstops=maybe"},
         "findstops must be good or fail", nullptr},
        {"jvp4000_low_tune_code", {"--model", "jvp4000,autotune=9"}, "code must be 10 to 255",
         nullptr},
        {"jvp4000_fault_bit_48", {"--model", "jvp4000,faults=1:48"}, "fault bit (0-47)", nullptr},
        {"jvp4000_17_option_bytes", {"--model", "jvp4000,options=1:2:3:4:5:6:7:8:9:10:11:12:13:14:15:16:17"},
         "too many values for options", nullptr},
        {"jvp4000_signal_not_a_current", {"--model", "jvp4000,signal=high"},
         "signal must be a current", nullptr},
        {"jvp4000_hwrev_above_byte", {"--model", "jvp4000,hwrev=256"}, "invalid hwrev", nullptr},
    };
}

class CommandLineTest : public ::testing::TestWithParam<CommandLineCase> {};

// Runs one row. The error fragment decides which half applies, and the options of a refused
// command line are not looked at.
TEST_P(CommandLineTest, Parses) {
    const CommandLineCase& c = GetParam();
    const CommandLineResult result = ParseCommandLine(c.args);
    if (c.error != nullptr) {
        // Looks for a fragment, so the rest of the message can be reworded freely. The full text
        // is printed when the fragment is absent.
        EXPECT_NE(result.error.find(c.error), std::string::npos) << result.error;
        return;
    }
    // Comparing with the empty string prints the parser's message on failure and stops before the
    // check sees half-filled options.
    ASSERT_EQ(result.error, "");
    c.check(result.options);
}

INSTANTIATE_TEST_SUITE_P(Cases, CommandLineTest, ::testing::ValuesIn(CommandLineCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CommandLineUsage, NamesTheJvp2XrKeys) {
    const std::string usage = UsageText();
    for (const char* key : {"jvp2xr", "firmware", "revision", "variant", "options",
                            "writeprotect", "guarded", "crcerror", "failure", "zerofail", "faults",
                            "autotune", "signal", "bursting", "memory"}) {
        // Adds the current key to a failure message; without it the loop would not tell which one
        // was absent.
        SCOPED_TRACE(key);
        EXPECT_NE(usage.find(key), std::string::npos);
    }
}

// The list is kept by hand, so a new switch has to be added here before its usage text is covered.
TEST(CommandLineUsage, NamesEverySwitch) {
    const std::string usage = UsageText();
    for (const char* name : {"--devices", "--device", "--port", "--pace", "--preambles",
                             "--fault-rate", "--seed", "--log", "--second-master", "--describe",
                             "--hartip", "--gateway", "--subdevice", "--boot-loader", "--model",
                             "jvp4000", "hwrev", "modedelay", "refusemode", "autotune",
                             "findstops", "proctime"}) {
        SCOPED_TRACE(name);
        EXPECT_NE(usage.find(name), std::string::npos);
    }
}

}  // namespace
}  // namespace kv::hartsim
