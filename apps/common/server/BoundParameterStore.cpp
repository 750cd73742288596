/*
 * Keeps a program's named variables in one zeroed block and turns a name into the address and
 * width of its bytes. The constructor walks a table once and fixes an offset for each entry; no
 * method moves or resizes the block afterwards, so the addresses given out by Bindings stay equal
 * to those Address computes later. That lets the server and the program work on the same bytes
 * without copying, and without a lock. A lookup by name is a linear search of the table. The
 * tables hold names and widths only, so two stores can share one table and still have separate
 * values.
 */
#include "server/BoundParameterStore.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace kv::appkit {

namespace {

// Each variable starts on a multiple of this. It must stay the size of the storage's element type,
// because the constructor and Clear divide the byte total by it to get the number of elements.
constexpr std::size_t kAlignment = sizeof(std::uint64_t);

// Widths: 8-bit 1, 16-bit 2, 24-bit, float and 32-bit 4 (the server holds 24 bits in 32), byte
// arrays their count, 16-bit arrays twice their count, texts their characters plus one.
constexpr std::array<ParameterWidth, 313> kDevice202{{
    {"PollingAddress", 1},
    {"Dummy", 1},
    {"MfgID", 1},
    {"DeviceType", 1},
    {"Preambles", 1},
    {"CmdRev", 1},
    {"TXRev", 1},
    {"SWRev", 1},
    {"HWRev", 1},
    {"Flags", 1},
    {"DeviceID", 4},
    {"PosUnits", 1},
    {"Pos", 4},
    {"PresUnits", 1},
    {"PresUnits3", 1},
    {"Pres", 4},
    {"Pres1", 4},
    {"Pres2", 4},
    {"Pres3", 4},
    {"Pres4", 4},
    {"Sig", 4},
    {"SigPercent", 4},
    {"Tag", 9},
    {"Message", 33},
    {"Descriptor", 17},
    {"Date", 3},
    {"AssyNumber", 4},
    {"QV", 4},
    {"TV", 4},
    {"FaultCode1", 1},
    {"FaultCode2", 1},
    {"FaultCode3", 1},
    {"FaultCode4", 1},
    {"FaultCode5", 1},
    {"FaultCode6", 1},
    {"FaultHistory1", 1},
    {"FaultHistory2", 1},
    {"FaultHistory3", 1},
    {"FaultHistory4", 1},
    {"FaultHistory5", 1},
    {"FaultHistory6", 1},
    {"DevMode", 1},
    {"AnalogChanSat", 4},
    {"AnalogChanFixed", 4},
    {"BurstCmd", 1},
    {"BurstMode", 1},
    {"Switch1Dir", 1},
    {"Switch1Type", 1},
    {"Switch1Value", 4},
    {"Switch2Dir", 1},
    {"Switch2Type", 1},
    {"Switch2Value", 4},
    {"SwitchInEnable", 1},
    {"Switch1", 1},
    {"Switch2", 1},
    {"SwitchIP", 1},
    {"SwitchIn", 1},
    {"Travel", 4},
    {"TimeClosed", 4},
    {"TimeOpen", 4},
    {"TimeNear", 4},
    {"Cycles", 4},
    {"ResponseOpen", 2},
    {"ResponseClosed", 2},
    {"Friction", 4},
    {"LowerSpringRange", 4},
    {"UpperSpringRange", 4},
    {"Curve", 1},
    {"SignatureIn", 18},
    {"LowerSpringRangeScaled", 2},
    {"UpperSpringRangeScaled", 2},
    {"StartPos", 4},
    {"EndPos", 4},
    {"Param", 2},
    {"Param2", 1},
    {"Param3", 4},
    {"Speed", 1},
    {"DiagTest", 1},
    {"Type", 1},
    {"RawSignal", 2},
    {"RawPosition", 2},
    {"RawPressure", 2},
    {"SigScaled", 2},
    {"SetpointScaled", 2},
    {"PosScaled", 2},
    {"PresScaled", 2},
    {"StatusSummary", 2},
    {"ProcFlag", 1},
    {"SwitchValue", 1},
    {"ControlMode", 1},
    {"SigSetpoint", 4},
    {"PosSetpoint", 4},
    {"Setpoint", 4},
    {"IPOutput", 2},
    {"LowPosStop", 2},
    {"HighPosStop", 2},
    {"LowTemp", 2},
    {"HighTemp", 2},
    {"IPCurrent", 2},
    {"Temp", 2},
    {"ConfigFlags1", 1},
    {"ConfigFlags2", 1},
    {"ConfigFlags3", 1},
    {"ConfigFlags4", 1},
    {"TightShutoff", 4},
    {"LowPositionLimit", 4},
    {"HighPositionLimit", 4},
    {"BumplessSpeed", 1},
    {"StrokeSpeed", 1},
    {"SignalUnits", 1},
    {"Language", 1},
    {"Custom", 20},
    {"P", 2},
    {"I", 2},
    {"D", 2},
    {"PAdj", 2},
    {"Beta", 2},
    {"Damping", 2},
    {"PosComp", 2},
    {"DeadZone", 2},
    {"NonLin1", 2},
    {"NonLin2", 2},
    {"Res1", 2},
    {"Res2", 2},
    {"PositionErrorBand", 4},
    {"PositionTime1", 4},
    {"PositionTime2", 4},
    {"NearPosition", 4},
    {"PosErr1Enable", 1},
    {"PosErr2Enable", 1},
    {"OpenStopPercentage", 4},
    {"ClosedStopPercentage", 4},
    {"Rotation", 4},
    {"ActualPosition", 4},
    {"Dir", 1},
    {"StopLowHighFlag", 1},
    {"LowSignal", 4},
    {"HighSignal", 4},
    {"SupplyPresF", 4},
    {"SupplyPres", 4},
    {"Aggressiveness", 1},
    {"TuneParameter1", 1},
    {"TuneParameter2", 2},
    {"TuneParameter3", 4},
    {"TuneParameter4", 4},
    {"CalValue", 4},
    {"Sensor", 1},
    {"IPOut", 2},
    {"OptionConfig", 16},
    {"Key", 2},
    {"WriteMode", 1},
    {"Mode", 1},
    {"SubMode", 1},
    {"ByteCount", 1},
    {"ParamSize", 2},
    {"Address", 2},
    {"Data11", 22},
    {"Data20", 20},
    {"Data24", 24},
    {"Samples", 1},
    {"PercentComplete", 1},
    {"BusyFlag", 1},
    {"TSerial", 4},
    {"TUnits", 1},
    {"TULim", 4},
    {"TLLim", 4},
    {"TSpan", 4},
    {"AlarmCode", 1},
    {"TransferFunc", 1},
    {"Units", 1},
    {"WriteProtect", 1},
    {"PrivLabel", 1},
    {"URV", 4},
    {"LRV", 4},
    {"dummyURV", 4},
    {"dummyLRV", 4},
    {"Damping15", 4},
    {"PWMSignal", 4},
    {"ClearFaultsFlag", 1},
    {"CalTemp", 2},
    {"Index", 1},
    {"Channel", 1},
    {"Shift", 1},
    {"CalSpan", 2},
    {"CalOffset", 2},
    {"WriteFlag", 1},
    {"FixedValue", 4},
    {"SPRaw", 2},
    {"PVRaw", 2},
    {"TempRaw", 2},
    {"PresAtm", 2},
    {"PosRemRaw", 2},
    {"PosIntRaw", 2},
    {"Pres1Raw", 2},
    {"Pres2Raw", 2},
    {"Pres3Raw", 2},
    {"PresPilotRaw", 2},
    {"IPRaw", 2},
    {"ADRaw", 2},
    {"SPComp", 2},
    {"PVComp", 2},
    {"TempComp", 2},
    {"PresAtmComp", 2},
    {"PosRemComp", 2},
    {"PosIntComp", 2},
    {"Pres1Comp", 2},
    {"Pres2Comp", 2},
    {"Pres3Comp", 2},
    {"PresPilotComp", 2},
    {"IPComp", 2},
    {"ADComp", 2},
    {"TempPoint", 1},
    {"TempAD", 2},
    {"SpanCh0", 2},
    {"OffsetCh0", 2},
    {"SpanCh1", 2},
    {"OffsetCh1", 2},
    {"SpanCh2", 2},
    {"OffsetCh2", 2},
    {"SpanCh3", 2},
    {"OffsetCh3", 2},
    {"SpanCh4", 2},
    {"OffsetCh4", 2},
    {"SpanCh5", 2},
    {"OffsetCh5", 2},
    {"SpanCh6", 2},
    {"OffsetCh6", 2},
    {"SpanCh7", 2},
    {"OffsetCh7", 2},
    {"SpanCh8", 2},
    {"OffsetCh8", 2},
    {"SpanCh9", 2},
    {"OffsetCh9", 2},
    {"SpanCh10", 2},
    {"OffsetCh10", 2},
    {"SpanCh11", 2},
    {"OffsetCh11", 2},
    {"SpanCh12", 2},
    {"OffsetCh12", 2},
    {"NumberOfTempPoint", 1},
    {"ShiftCh0", 1},
    {"ShiftCh1", 1},
    {"ShiftCh2", 1},
    {"ShiftCh3", 1},
    {"ShiftCh4", 1},
    {"ShiftCh5", 1},
    {"ShiftCh6", 1},
    {"ShiftCh7", 1},
    {"ShiftCh8", 1},
    {"ShiftCh9", 1},
    {"ShiftCh10", 1},
    {"ShiftCh11", 1},
    {"ShiftCh12", 1},
    {"FramFlag", 1},
    {"BufferID", 1},
    {"BuffReadTag", 1},
    {"BuffReadLength", 1},
    {"BuffData", 32},
    {"PreamblesSTM", 1},
    {"DevVariablesCount", 1},
    {"CfgChgCount", 2},
    {"ExtStatus", 1},
    {"LoopCurrentMode", 1},
    {"VarSlot0", 1},
    {"VarSlot1", 1},
    {"VarSlot2", 1},
    {"VarSlot3", 1},
    {"DVCodeSlot0", 1},
    {"DVClassSlot0", 1},
    {"DVUnitsSlot0", 1},
    {"DVValueSlot0", 4},
    {"DVStatusSlot0", 1},
    {"DVCodeSlot1", 1},
    {"DVClassSlot1", 1},
    {"DVUnitsSlot1", 1},
    {"DVValueSlot1", 4},
    {"DVStatusSlot1", 1},
    {"DVCodeSlot2", 1},
    {"DVClassSlot2", 1},
    {"DVUnitsSlot2", 1},
    {"DVValueSlot2", 4},
    {"DVStatusSlot2", 1},
    {"DVCodeSlot3", 1},
    {"DVClassSlot3", 1},
    {"DVUnitsSlot3", 1},
    {"DVValueSlot3", 4},
    {"DVStatusSlot3", 1},
    {"LongTag", 33},  // 32 raw bytes from the server; the last byte stays zero
    {"DevOpMode", 1},
    {"FaultCode7", 1},
    {"FaultCode8", 1},
    {"FaultCode9", 1},
    {"FaultCode10", 1},
    {"FaultCode11", 1},
    {"FaultCode12", 1},
    {"PVClass", 1},
    {"SVClass", 1},
    {"TVClass", 1},
    {"QVClass", 1},
    {"PVChannel", 1},
    {"HARTRevision", 1},
    {"DVCode", 1},
    {"DVSN", 4},
    {"DVUnitsCode", 1},
    {"DVUpperLim", 4},
    {"DVLowerLim", 4},
    {"DVDamping", 4},
    {"DVMinSpan", 4},
    {"DVClassCode", 1},
    {"DVFamilyCode", 1},
    {"LockCode", 1},
    {"LockStatus", 1},
    {"SubCmd", 1},
}};

// Eighteen of these entries take one 8-byte slot each, Message takes 40 bytes for its 33, and
// DataArray exactly 32, so a store of this table is 216 bytes long. Names such as Sig, Message and
// AssyNumber also stand in the device's table; in a store of their own they have bytes of their
// own, and a value set in one store does not show in the other.
constexpr std::array<ParameterWidth, 20> kMuxRecordOwn{{
    {"Preambles", 1},
    {"CmdRev", 1},
    {"TXRev", 1},
    {"SWRev", 1},
    {"HWRev", 1},
    {"Flags", 1},
    {"PUnits", 1},
    {"PVar", 4},
    {"SUnits", 1},
    {"SVar", 4},
    {"SignalUnits", 1},
    {"Sig", 4},
    {"SigPercent", 4},
    {"Message", 33},
    {"AssyNumber", 4},
    {"BurstCmd", 1},
    {"BurstMode", 1},
    {"EEPROMParam", 1},
    {"DevicePreambles", 1},
    {"DataArray", 32},
}};

}  // namespace

// The store keeps the span and not a copy of the table, and later lookups compare against the
// caller's entries. Offsets are kept by table index, so m_offsets[i] belongs to m_table[i] and the
// two must stay in step. With a name listed twice, a lookup would find only the first entry, while
// Bindings would list both.
BoundParameterStore::BoundParameterStore(std::span<const ParameterWidth> table) : m_table(table) {
    m_offsets.reserve(table.size());
    for (const ParameterWidth& entry : table) {
        m_offsets.push_back(m_total);
        // Rounds the width up to the next multiple of 8: a width of 1 or 4 takes 8 bytes, a tag of
        // 9 takes 16, a message of 33 takes 40. In the device table ten one-byte entries precede
        // DeviceID, which therefore starts at offset 80. The offset is stored before the sum
        // grows, so an entry starts where the one before it ended.
        m_total += (entry.width + kAlignment - 1) / kAlignment * kAlignment;
    }
    // The total is a sum of multiples of 8, so the division leaves no remainder. An array of
    // 64-bit elements gives the base address the alignment the offsets rely on.
    m_storage = std::make_unique<std::uint64_t[]>(m_total / kAlignment);  // zeroed
}

// The result holds raw pointers into this store's block, so the store must live as long as
// anything uses them. Size is the table's width and not the padded slot, which keeps a transfer of
// that size inside the variable.
std::vector<kv::devframework::BoundParameter> BoundParameterStore::Bindings() {
    std::vector<kv::devframework::BoundParameter> bindings;
    bindings.reserve(m_table.size());
    auto* base = reinterpret_cast<std::byte*>(m_storage.get());
    for (std::size_t i = 0; i < m_table.size(); ++i) {
        // The names are literals of the table, so their data stays valid and NUL-terminated.
        bindings.push_back({m_table[i].name.data(), base + m_offsets[i], m_table[i].width});
    }
    return bindings;
}

// Compares whole names, case included. The pointer says nothing about the length; a caller that
// needs the bound asks Width with the same name.
void* BoundParameterStore::Address(std::string_view name) {
    const auto it = std::find_if(m_table.begin(), m_table.end(),
                                 [&](const ParameterWidth& entry) { return entry.name == name; });
    if (it == m_table.end()) {
        return nullptr;
    }
    const auto index = static_cast<std::size_t>(it - m_table.begin());
    return reinterpret_cast<std::byte*>(m_storage.get()) + m_offsets[index];
}

// Get and Set go through here, so a misspelled name stops the program with the name in the
// message, where Value would quietly give zero. The caller must stay within Width(name) bytes from
// the returned pointer.
std::uint8_t* BoundParameterStore::Bytes(std::string_view name) {
    void* address = Address(name);
    if (address == nullptr) {
        throw std::logic_error("no bound variable " + std::string(name));
    }
    return static_cast<std::uint8_t*>(address);
}

// Zero marks an unknown name. Value depends on that: no type has a size of zero, so its width test
// fails for a missing name.
std::size_t BoundParameterStore::Width(std::string_view name) const {
    const auto it = std::find_if(m_table.begin(), m_table.end(),
                                 [&](const ParameterWidth& entry) { return entry.name == name; });
    return it == m_table.end() ? 0 : it->width;
}

// Address has already proved the name to be in the table, so Width finds the same entry and gives
// its real width.
std::string BoundParameterStore::Text(std::string_view name) {
    const auto* chars = static_cast<const char*>(Address(name));
    if (chars == nullptr) {
        return {};
    }
    const std::size_t width = Width(name);
    // The search stops at the variable's width, so a text that fills its bytes without a
    // terminator comes back whole and the next variable is not read. A 9-byte tag holding "AB" and
    // then zeros gives two characters.
    return std::string(chars, std::find(chars, chars + width, '\0'));
}

std::string BoundParameterStore::TrimmedText(std::string_view name) {
    std::string text = Text(name);
    // For "AB  " the last other character is at index 1, so erasing starts at 2 and "AB" remains.
    // When the text is empty or all blanks the search gives npos, and adding 1 wraps it to 0,
    // which erases everything. Leading and inner blanks stay.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// Overwrites the values in place, padding included. The block is not allocated anew, so addresses
// already bound to the server remain valid after a clear.
void BoundParameterStore::Clear() {
    std::fill_n(m_storage.get(), m_total / kAlignment, 0);
}

// The array has static storage, so a store built on this span meets the rule that the table
// outlives it. The order of the entries is the order in which the variables are bound.
std::span<const ParameterWidth> Device202Parameters() {
    return kDevice202;
}

std::span<const ParameterWidth> MuxRecordOwnParameters() {
    return kMuxRecordOwn;
}

}  // namespace kv::appkit
