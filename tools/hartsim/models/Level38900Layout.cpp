/*
 * Describes the request and reply of each command of a level instrument as a list of named fields
 * with their widths in bytes, together with its kind, its gate and a firmware number. Small helper
 * functions build the usual shapes (read, echoed write, action, item chosen by a selector), and
 * Build puts them together into one table. The table is made once, on the first call of Layouts,
 * and doesn't change after that. FindLayout and HasSubCommands search it by command and
 * sub-command; neither looks at the gate or the firmware, so those are left to the caller.
 */
#include "Level38900Layout.h"

#include <algorithm>

namespace kv::hartsim::level38900 {

namespace {

// Attached to sub-commands 20, 60 and 243 of both 170 and 171. Layouts that name no firmware carry
// 0.
constexpr std::uint16_t kFirmware2 = 10102;
// Attached only to the write 171/250; its read, 170/250, carries 0.
constexpr std::uint16_t kFirmware3 = 10103;
// Attached to the pair 210 and 211.
constexpr std::uint16_t kFirmware4 = 10104;

// Widths.
constexpr std::size_t k8 = 1;
// Widths count bytes, not bits. Fields of several elements multiply them, as in 2 * k16 for a pair
// of 16-bit values, and longer blocks give the byte count directly.
constexpr std::size_t k16 = 2;
constexpr std::size_t k24 = 3;
constexpr std::size_t k32 = 4;

using Fields = std::vector<Field>;

// The two temperatures of 3 and 143: unit before value, element 0 then element 1.
Fields Temperatures() {
    // Ten bytes in all. Command 3 has them in the middle of its reply and 143 at the start, so
    // both follow a change made here.
    return {{"Tempr Units#0", k8},
            {"Current Temperature#0", k32},
            {"Tempr Units#1", k8},
            {"Current Temperature#1", k32}};
}

// Takes the first list by value and extends that copy, so the shared groups in Build are never
// changed. The order of the arguments is the order of the bytes.
Fields Join(Fields a, const Fields& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The request is empty. A read that sends something needs SelectedRead or a layout written out in
// full, as for 11 and 192.
Layout Read(std::uint8_t command, int sub, Fields reply, std::uint16_t firmware = 0) {
    return {command, sub, Kind::Read, Gate::Free, {}, {}, std::move(reply), firmware};
}

// A configuration write whose reply echoes the request.
Layout Write(std::uint8_t command, int sub, const Fields& fields, std::uint16_t firmware = 0) {
    // The same list serves as request and reply, so the two can't drift apart. Gate::Config is
    // fixed here; writes with another gate are written out in Build.
    return {command, sub, Kind::Write, Gate::Config, {}, fields, fields, firmware};
}

// A command without data in either direction. The gate has no default because it varies: 36 and 37
// use Config, while 38 and 42 use Free.
Layout Action(std::uint8_t command, int sub, Gate gate) {
    return {command, sub, Kind::Command, gate, {}, {}, {}, 0};
}

// A read and a write of one selected item: the selector leads request and reply.
Layout SelectedRead(std::uint8_t command, int sub, std::string_view selector, const Fields& reply,
                    std::uint16_t firmware = 0) {
    // The request is the one selector byte, and the reply repeats it before the values. For 170/4
    // that is 1 byte out and 1 + 9 = 10 bytes back. The name is also stored on its own, so that a
    // caller can tell which field does the selecting.
    return {command,
            sub,
            Kind::Read,
            Gate::Free,
            selector,
            {{selector, k8}},
            Join({{selector, k8}}, reply),
            firmware};
}

Layout SelectedWrite(std::uint8_t command, int sub, std::string_view selector, const Fields& fields,
                     std::uint16_t firmware = 0) {
    // Here the selector and the new values travel together, and the reply echoes both: 171/4 has
    // 10 bytes each way.
    const Fields all = Join({{selector, k8}}, fields);
    return {command, sub, Kind::Write, Gate::Config, selector, all, all, firmware};
}

// Groups used by more than one layout are named first, so that a read and its write share one
// definition. Sub-command numbers are kept beside the lists and are not among the fields.
std::vector<Layout> Build() {
    // Reply of 0 and 11: nine single bytes and the 24-bit DeviceID, 12 bytes.
    const Fields identity{{"ExpansionCode", k8}, {"MfgID", k8},  {"DeviceType", k8},
                          {"Preambles", k8},     {"CmdRev", k8}, {"TxRev", k8},
                          {"SWRev", k8},         {"HWRev", k8},  {"Flags", k8},
                          {"DeviceID", k24}};
    // Runs parallel to filterSubs: entry i belongs to sub-command filterSubs[i]. The first three
    // are one-byte states, the last three the settings of the same filters in the same order.
    const Fields filters[] = {
        {{"RatioFilterStatus", k8}},
        {{"SmartFilterStatus", k8}},
        {{"A1FilterStatus", k8}},
        {{"RatioFilterTimeConstant", k32}},
        {{"SmartFilterTimeConstant", k32},
         {"SmartFilterDeadZone", k32},
         {"SmartFilterValidateWindow", k32}},
        {{"A1FilterTimeConstant", k32}},
    };
    // Sub-command 3 is not used, so the index is not the number: entry 4, the smart filter with
    // its three 32-bit values, belongs to 5. A filter's settings are found at its state's number
    // plus 4.
    const int filterSubs[] = {0, 1, 2, 4, 5, 6};
    const Fields levelSg{{"SG_CalLevel", k32}, {"SG_SerLevel", k32}};
    // The second half of levelSg, so that the service value can be read or written alone, through
    // sub-command 1 instead of 0.
    const Fields serviceLevelSg{{"SG_SerLevel", k32}};
    const Fields meterSg{{"SG_CalSGMeter", k32}};
    const Fields interfaceSg{{"SG_CalInterfaceL", k32},
                             {"SG_CalInterfaceH", k32},
                             {"SG_SerInterfaceL", k32},
                             {"SG_SerInterfaceH", k32}};
    // The last two of the four values above: 8 bytes through sub-command 21, against 16 through
    // 20.
    const Fields serviceInterfaceSg{{"SG_SerInterfaceL", k32}, {"SG_SerInterfaceH", k32}};
    // Each of the first three values is followed by its unit, but the diameter has none, so the
    // group is 3 * 5 + 4 = 19 bytes.
    const Fields displacer{{"Disp Vol", k32},     {"Disp Vol Units", k8},
                           {"Disp Weight", k32},  {"Disp Weight Units", k8},
                           {"Disp Height", k32},  {"Disp Height Units", k8},
                           {"Disp Diameter", k32}};
    const Fields chamber{{"Chamber Type", k8},   {"Materials", k8},         {"Force", k8},
                         {"Arm Length", k8},     {"Displacer Options", k8}, {"General Options", k8},
                         {"Chamber Options", k8}};
    // Nine bytes; 170 and 171 put the alarm selector before them.
    const Fields alarm{{"Alarm Enabled", k8}, {"Alarm Threshold", k32}, {"Alarm Time", k32}};
    // Four single bytes and a 16-byte map, 20 bytes, or 21 with the selector in front.
    const Fields discrete{{"DO Normal State", k8},
                          {"DO Function", k8},
                          {"DO Modes map", k8},
                          {"DO Fault attributes map", k8},
                          {"DO Detailed Faults Map", 16}};
    const Fields uiAccess{
        {"UI Lock Level", k8}, {"UI Password Enabled Flag", k8}, {"UI password", k16}};
    const Fields sil{{"SIL Configuration", k8}, {"ErrorCounterLimit", k8}};
    // Kept apart from confDirectionFlag, because 170/242 returns that flag between the selector
    // and the range while 171/242 doesn't take it: the read answers 10 bytes, the write carries 9.
    const Fields outputRange{{"Output Current URV", k32}, {"Output Current LRV", k32}};
    const Fields failsafe{{"AO Fail Low Current", k32}, {"AO Fail High Current", k32}};
    // Used by 229/230 after a channel selector and by 229/231 without one, so the replies are 9
    // and 8 bytes.
    const Fields trimRanges{{"Device Range Values", 2 * k16}, {"User Range Values", 2 * k16}};
    const Fields setpointSetup{{"LocalSP Units", k8}, {"P Count", k8}, {"Initial SP", k32}};
    const Fields setpointRange{{"Lower SP", k32}, {"Upper SP", k32}};
    const Fields pid{{"P", k16}, {"I", k16}, {"D", k16}, {"Kd", k8}, {"Beta", k8}};
    // Four 32-bit limits, two 16-bit values, the flag byte and the 16-bit dead band: 16 + 4 + 1 +
    // 2 = 23 bytes. The dead band therefore starts at the odd offset 21.
    const Fields limits{{"Lower SP Limit", k32}, {"Upper SP Limit", k32},    {"Lower Alarm", k32},
                        {"Upper Alarm", k32},    {"Output Rate Limit", k16}, {"Reset Bias", k16},
                        {"LC Flags", k8},        {"Dead Band", k16}};
    const Fields ratio{{"Ratio Gain", k32}, {"Ratio Bias", k32}};
    // Appended to the requests of 135, 138 and 197 and left out of their replies, so these can't
    // use Write, which echoes the whole request. For 135 the request is 10 bytes and the reply 2.
    const Fields password{{"Device Password", 2 * k32}};
    // Common to 220 and 221. The values around this group differ: 220 is 16 + 16 + 8 + 12 + 4 = 56
    // bytes, 221 is 8 + 16 + 8 + 12 + 8 = 52.
    const Fields shared{
        {"AMRRatio", k32}, {"AMRTCompMain", k32}, {"AMRTCompSensor", k32}, {"AMRLinearized", k32}};
    const Fields volts{{"VS Diag", k32}, {"V HART", k32}, {"V Core", k32}};

    // Entries written out in full are those the helpers can't express: a write with Gate::Free
    // (40, 191, 161/11), a read with a request of its own (11, 192) or a reply that differs from
    // the request (135, 138, 197, 171/250). A command is listed either without sub-commands or
    // only with them, never both ways, and each pair of command and sub-command occurs once.
    std::vector<Layout> l{
        // universal and common practice (HART 5)
        Read(0, kNoSub, identity),
        Read(1, kNoSub, {{"Position Units", k8}, {"Position", k32}}),
        Read(2, kNoSub, {{"Signal", k32}, {"Signal Percent", k32}}),
        Read(
            3, kNoSub,
            Join(Join({{"Signal", k32}, {"Position Units", k8}, {"Position", k32}}, Temperatures()),
                 {{"LocalSP Units", k8}, {"Local Setpoint", k32}})),
        Write(6, kNoSub, {{"PollingAddress", k8}}),
        {11, kNoSub, Kind::Read, Gate::Free, {}, {{"Tag", 6}}, identity, 0},
        Read(12, kNoSub, {{"Message", 24}}),
        Read(13, kNoSub, {{"Tag", 6}, {"Descriptor", 12}, {"Date", 3}}),
        Read(14, kNoSub,
             {{"SENSOR_NUMBER", k24},
              {"SENSOR_UNITS", k8},
              {"SENSOR_UPPERLIM", k32},
              {"SENSOR_LOWERLIM", k32},
              {"SENSOR_SPAN", k32}}),
        Read(15, kNoSub,
             {{"Alarm Code", k8},
              {"Transfer Function", k8},
              {"PV_Units", k8},
              {"PV_URV", k32},
              {"PV_LRV", k32},
              {"Damping", k32},
              {"Write Protect Code", k8},
              {"Private Label", k8}}),
        Read(16, kNoSub, {{"AssyNumber", k24}}),
        Write(17, kNoSub, {{"Message", 24}}),
        Write(18, kNoSub, {{"Tag", 6}, {"Descriptor", 12}, {"Date", 3}}),
        Write(19, kNoSub, {{"AssyNumber", k24}}),
        Write(35, kNoSub, {{"PV_Units", k8}, {"PV_URV", k32}, {"PV_LRV", k32}}),
        Action(36, kNoSub, Gate::Config),
        Action(37, kNoSub, Gate::Config),
        Action(38, kNoSub, Gate::Free),
        {40,
         kNoSub,
         Kind::Write,
         Gate::Free,
         {},
         {{"Output Current", k32}},
         {{"Output Current", k32}},
         0},
        Action(42, kNoSub, Gate::Free),
        Write(45, kNoSub, {{"Cal Value", k32}}),
        Write(46, kNoSub, {{"Cal Value", k32}}),
        Read(48, kNoSub, {{"DeviceSpecificStatus", 6}}),
        // device specific
        {135,
         kNoSub,
         Kind::Write,
         Gate::Free,
         {},
         Join({{"Device Mode", k8}, {"Device InvMode", k8}}, password),
         {{"Device Mode", k8}, {"Device InvMode", k8}},
         0},
        Read(136, kNoSub, {{"CurrentStatus", 16}, {"HistoryStatus", 16}}),
        {138,
         kNoSub,
         Kind::Write,
         Gate::Free,
         {},
         Join({{"Fault Flag", k8}}, password),
         {{"Fault Flag", k8}},
         0},
        Read(142, kNoSub, {{"DO Switch State", k8}}),
        Read(143, kNoSub,
             Join(Temperatures(), {{"Min Temperature", 2 * k32}, {"Max Temperature", 2 * k32}})),
        Read(152, kNoSub,
             {{"CalibURV", k32},
              {"CalibLRV", k32},
              {"RecalcURV", k32},
              {"RecalcLRV", k32},
              {"SGmeterURV", k32},
              {"SGmeterLRV", k32}}),
        Read(180, kNoSub, setpointSetup),
        Write(181, kNoSub, setpointSetup),
        Read(182, kNoSub, setpointRange),
        Write(183, kNoSub, setpointRange),
        Read(184, kNoSub, pid),
        Write(185, kNoSub, pid),
        Read(186, kNoSub, limits),
        Write(187, kNoSub, limits),
        Read(188, kNoSub, ratio),
        Write(189, kNoSub, ratio),
        {191,
         kNoSub,
         Kind::Write,
         Gate::Free,
         {},
         {{"Change LocalSP", k8}, {"Local Setpoint", k32}},
         {{"Change LocalSP", k8}, {"Local Setpoint", k32}},
         0},
        {192,
         kNoSub,
         Kind::Read,
         Gate::Free,
         {},
         {{"Buffer Id", k8}, {"Buffer Read Tag", k8}},
         {{"Buffer Id", k8},
          {"Buffer Read Tag", k8},
          {"Buffer Read Length", k8},
          {"Buffer Data Long", 16 * k16}},
         0},
        {197,
         kNoSub,
         Kind::Write,
         Gate::Free,
         {},
         Join({{"Fault Number", k8}}, password),
         {{"Fault Number", k8}},
         0},
        Read(199, kNoSub, {{"Coupling Value", k32}}),
        Read(202, kNoSub, {{"ZeroShift", k32}, {"ReducedSpan", k32}}),
        Write(203, kNoSub, {{"ZeroShift", k32}, {"ReducedSpan", k32}}),
        Read(210, kNoSub, {{"Process Temperature", k32}}, kFirmware4),
        Write(211, kNoSub, {{"Process Temperature", k32}}, kFirmware4),
        Read(220, kNoSub,
             Join(Join(Join({{"TC Main Tempr", k32},
                             {"TC Sensor Tempr", k32},
                             {"AMRVoltage", k32},
                             {"AMROutput", k32}},
                            shared),
                       Join({{"Loop Current", k32}, {"V Loop", k32}}, volts)),
                  {{"RawAO", 2 * k16}})),
        Read(221, kNoSub,
             Join(Join(Join({{"TMP100 Main", k32}, {"TMP100 Sensor", k32}}, shared),
                       Join({{"Loop Current TC", k32}, {"V Loop TC", k32}}, volts)),
                  {{"AOpreTC", 2 * k32}})),
        Write(226, kNoSub, {{"Cal Type", k8}, {"Cal Value", k32}}),
        Write(230, kNoSub, {{"Calibration Id", k8}}),
        Write(243, kNoSub, {{"Opt Output", k32}}),
        Read(249, kNoSub, {{"Device Mode", k8}}),
        Read(251, kNoSub, {{"Percent Complete", k8}, {"Process Id", k8}}),
        Action(253, kNoSub, Gate::Free),
        // with sub-commands
        Read(129, 1,
             {{"zFramSignature", 4}, {"Firmware CRC", k16}, {"BuildDate", 12}, {"DeviceID", k24}}),
        Read(129, 248, {{"Factory Options", 16}}),
        Read(129, 249, {{"Eng Units Options", 32}}),
        Write(149, 8, {{"TuneType", k8}}),
        Write(150, 0, levelSg),
        Write(150, 1, serviceLevelSg),
        Write(150, 10, meterSg),
        Write(150, 20, interfaceSg),
        Write(150, 21, serviceInterfaceSg),
        Action(150, 101, Gate::Config),
        Read(151, 0, levelSg),
        Read(151, 1, serviceLevelSg),
        Read(151, 10, meterSg),
        Read(151, 11, {{"SG_CalSGMeterFactory", k32}}),
        Read(151, 15, {{"SG_SerSGMeter", k32}}),
        Read(151, 20, interfaceSg),
        Read(151, 21, serviceInterfaceSg),
        Read(157, 1, displacer),
        Read(157, 2, chamber),
        Action(158, 0, Gate::Config),
        Write(158, 1, displacer),
        Write(158, 2, chamber),
        Read(160, 0,
             {{"dgNumberFilling", k32},
              {"dgTimeFull", k32},
              {"dgTimeEmpty", k32},
              {"dgTimeWorking", k32}}),
        Read(160, 1,
             {{"dgTime_0to9_Percent", k32},
              {"dgTime_10to19_Percent", k32},
              {"dgTime_20to29_Percent", k32},
              {"dgTime_30to39_Percent", k32},
              {"dgTime_40to49_Percent", k32}}),
        Read(160, 2,
             {{"dgTime_50to59_Percent", k32},
              {"dgTime_60to69_Percent", k32},
              {"dgTime_70to79_Percent", k32},
              {"dgTime_80to89_Percent", k32},
              {"dgTime_90to99_Percent", k32}}),
        Read(160, 10, {{"Time Since Service", k32}, {"Service Interval", k32}}),
        Action(161, 0, Gate::Free),
        Action(161, 1, Gate::Free),
        Action(161, 10, Gate::Free),
        {161,
         11,
         Kind::Write,
         Gate::Free,
         {},
         {{"Service Interval", k32}},
         {{"Service Interval", k32}},
         0},
        Read(170, 1, {{"UI Language", k8}}),
        Write(171, 1, {{"UI Language", k8}}),
        Read(170, 2, uiAccess),
        Write(171, 2, uiAccess),
        SelectedRead(170, 4, "Alarm Selector", alarm),
        SelectedWrite(171, 4, "Alarm Selector", alarm),
        Read(170, 5, {{"Alarm Hysteresis", k32}}),
        Write(171, 5, {{"Alarm Hysteresis", k32}}),
        Read(170, 20, sil, kFirmware2),
        Write(171, 20, sil, kFirmware2),
        Read(170, 30, {{"HART Lock Options", k8}}),
        SelectedRead(170, 60, "User Fault Index", {{"User Fault FailLowHigh", k8}}, kFirmware2),
        SelectedWrite(171, 60, "User Fault Index", {{"User Fault FailLowHigh", k8}}, kFirmware2),
        SelectedRead(170, 100, "DO Under Config", discrete),
        SelectedWrite(171, 100, "DO Under Config", discrete),
        SelectedRead(170, 155, "AO_type_Selector", {{"confDirectionFlag", k8}}),
        SelectedWrite(171, 155, "AO_type_Selector", {{"confDirectionFlag", k8}}),
        Read(170, 157, {{"confMountingFlag", k8}}),
        Write(171, 157, {{"confMountingFlag", k8}}),
        Read(170, 158, {{"confServiceFlag", k8}}),
        Write(171, 158, {{"confServiceFlag", k8}}),
        SelectedRead(170, 242, "AO_type_Selector", Join({{"confDirectionFlag", k8}}, outputRange)),
        SelectedWrite(171, 242, "AO_type_Selector", outputRange),
        Read(170, 243, failsafe, kFirmware2),
        Write(171, 243, failsafe, kFirmware2),
        Read(170, 250, {{"controller status", k8}}),
        {171,
         250,
         Kind::Write,
         Gate::Config,
         {},
         {{"Option Config Key", k16}, {"controller status", k8}, {"Factory Options", 16}},
         {{"controller status", k8}, {"Factory Options", 16}},
         kFirmware3},
        Write(190, 9, {{"AO Sweep Param", 3 * k32}}),
        Action(204, 36, Gate::Config),
        Action(204, 37, Gate::Config),
        SelectedRead(229, 230, "AO Channel Selector", trimRanges),
        Read(229, 231, trimRanges),
    };
    // Adds a read under 148 and an echoed write under 149 for each filter list, twelve layouts in
    // all. The bound comes from filterSubs, so filters needs at least as many entries.
    for (std::size_t i = 0; i < std::size(filterSubs); ++i) {
        l.push_back(Read(148, filterSubs[i], filters[i]));
        l.push_back(Write(149, filterSubs[i], filters[i]));
    }
    return l;
}

}  // namespace

const std::vector<Layout>& Layouts() {
    // Built on the first call, and only once even if several threads make that call together. The
    // vector is constant from then on, so references and pointers into it stay valid while the
    // program runs.
    static const std::vector<Layout> layouts = Build();
    return layouts;
}

const Layout* FindLayout(std::uint8_t command, int sub) {
    const auto& all = Layouts();
    // Both numbers must match. A command that has sub-commands isn't found with kNoSub: 129 exists
    // only with 1, 248 and 249.
    const auto it = std::ranges::find_if(
        all, [&](const Layout& l) { return l.command == command && l.sub == sub; });
    // Null when no layout fits, so the result has to be tested before use. Otherwise it points
    // into the shared table, and the caller must not free it.
    return it == all.end() ? nullptr : &*it;
}

// Tells a caller whether it needs a sub-command number before it can use FindLayout: true for 170,
// false for 3. It is also false for a command that isn't in the table, so it doesn't show that a
// command exists.
bool HasSubCommands(std::uint8_t command) {
    return std::ranges::any_of(
        Layouts(), [&](const Layout& l) { return l.command == command && l.sub != kNoSub; });
}

}  // namespace kv::hartsim::level38900
