/*
 * Answers the HART universal commands from the state of one simulated device. A row of the command
 * table is found by number and revision, and its handler turns the device and the request into a
 * response code and the reply's data bytes. Read handlers put state fields into a ByteWriter in
 * wire order, and later protocol revisions append fields to some of these replies. Write handlers
 * take their fields from the request, check them and the write protection, and only then change
 * the state and mark the configuration as changed. The two burst commands share a stored choice
 * and an optional active command.
 */
#include "kv/hartsim/UniversalCommands.h"

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>

#include "kv/hartsim/ByteReader.h"
#include "kv/hartsim/ByteWriter.h"
#include "kv/hartsim/PackedAscii.h"
#include "kv/hartsim/SimDevice.h"
#include "kv/platform/Clock.h"

namespace kv::hartsim {

namespace {

// Compared with the device's universalRevision, both to admit a command and to decide which fields
// its reply carries.
constexpr std::uint8_t kRev5 = 5;
constexpr std::uint8_t kRev6 = 6;
constexpr std::uint8_t kRev7 = 7;

constexpr std::uint8_t kExpansionCode = 254;
// The hardware revision sits in the upper five bits of its byte and the physical signaling code in
// the lower three: revision 1 with signaling 3 gives 1 << 3 | 3 = 0x0B.
constexpr unsigned kHardwareRevisionShift = 3;
// Packed text stores four 6-bit characters in three bytes, so an 8-character tag takes 6 bytes on
// the wire.
constexpr std::size_t kPackedTagBytes = kTagChars * 3 / 4;
constexpr std::size_t kPackedDescriptorBytes = kDescriptorChars * 3 / 4;
constexpr std::size_t kPackedMessageBytes = kMessageChars * 3 / 4;
constexpr std::uint8_t kLoopCurrentDisabled = 0;
constexpr std::uint8_t kLoopCurrentEnabled = 1;
constexpr std::uint8_t kWriteProtectOff = 0;
constexpr std::uint8_t kWriteProtectOn = 1;
// Revision 7 moved the distributor code to command 0; its old place in command 15 holds 250.
constexpr std::uint8_t kDistributorMoved = 250;
constexpr std::uint8_t kAnalogChannelIsOutput = 0;

// Command 9: device-variable codes, slot limits and the status of a value.
constexpr std::uint8_t kCodePercentOfRange = 244;
constexpr std::uint8_t kCodeLoopCurrent = 245;
// Codes 246 to 249 are a second way to name the variables at index 0 to 3; LookUpVariable
// subtracts 246 to get the index.
constexpr std::uint8_t kCodePrimaryVariable = 246;
constexpr std::uint8_t kCodeQuaternaryVariable = 249;
constexpr std::size_t kMaxSlotsRev6 = 4;
constexpr std::size_t kMaxSlotsRev7 = 8;
constexpr std::uint8_t kValueGood = 0xC0;
constexpr std::uint8_t kValueBadConstant = 0x30;
// A signalling NaN, kept as raw bits. Passed through a float, some processors would set its quiet
// bit and 0x7FE00000 would go out instead.
constexpr std::uint32_t kNotANumber = 0x7FA00000;
// Revision 7 time stamps count 1/32 ms since midnight.
using HartTimeUnits = std::chrono::duration<std::int64_t, std::ratio<1, 32000>>;
constexpr auto kDay = std::chrono::hours{24};

const DeviceState& S(const SimDevice& d) { return d.State(); }
bool Since(const SimDevice& d, std::uint8_t revision) { return S(d).universalRevision >= revision; }

// Builds the identity data shared by commands 0, 11 and 21. Revision 5 sends 12 bytes, revision 6
// appends 5 for a total of 17, and revision 7 appends 5 more for 22. The shorter forms stay
// prefixes of the longer ones, so new fields must go at the end.
std::vector<std::uint8_t> Identity(const SimDevice& d, const CommandRequest& r) {
    const DeviceState& s = S(d);
    ByteWriter w;
    w.U8(kExpansionCode).U8(s.manufacturerId).U8(s.deviceType).U8(s.requestPreambles);
    w.U8(s.universalRevision).U8(s.deviceRevision).U8(s.softwareRevision);
    w.U8(static_cast<std::uint8_t>(s.hardwareRevision << kHardwareRevisionShift |
                                   s.physicalSignaling));
    w.U8(s.flags).U24(s.deviceId);
    if (Since(d, kRev6)) {
        w.U8(static_cast<std::uint8_t>(r.replyPreambles));
        w.U8(static_cast<std::uint8_t>(kDynamicVariableCount));
        w.U16(s.configChangeCounter).U8(s.extendedStatus);
    }
    if (Since(d, kRev7)) {
        // The manufacturer id goes out a second time here, now two bytes wide; the earlier one
        // near the front has room for one byte.
        w.U16(s.manufacturerId).U16(s.privateLabelDistributor).U8(s.deviceProfile);
    }
    return w.Take();
}

// Takes the bytes out of the writer, so this must be the handler's last use of it.
CommandResult Ok(ByteWriter& w) { return {kRcSuccess, w.Take()}; }

CommandResult ReadUniqueIdentifier(SimDevice& d, const CommandRequest& r) {
    return {kRcSuccess, Identity(d, r)};
}

CommandResult ReadPrimaryVariable(SimDevice& d, const CommandRequest& r) {
    ByteWriter w;
    w.U8(S(d).variables[0].units).Float(d.VariableValue(0, r.now));
    return Ok(w);
}

CommandResult ReadLoopCurrentAndPercent(SimDevice& d, const CommandRequest& r) {
    // One call supplies both numbers, so the current and the percentage describe the same moment.
    const LoopOutput loop = d.Loop(r.now);
    ByteWriter w;
    w.Float(loop.current).Float(loop.percentOfRange);
    return Ok(w);
}

CommandResult ReadDynamicVariables(SimDevice& d, const CommandRequest& r) {
    ByteWriter w;
    w.Float(d.Loop(r.now).current);
    // Each variable adds a unit byte and a four-byte float. With four variables the reply is 4 + 4
    // * 5 = 24 bytes, the loop current first.
    for (std::size_t i = 0; i < kDynamicVariableCount; ++i) {
        w.U8(S(d).variables[i].units).Float(d.VariableValue(i, r.now));
    }
    return Ok(w);
}

CommandResult WritePollingAddress(SimDevice& d, const CommandRequest& r) {
    ByteReader in(r.data);
    const std::uint8_t address = in.U8();
    // Revision 6 added the loop-current mode; a master that leaves it out gets the old rule
    // (address 0 drives the loop, any other parks it).
    const bool modeGiven = Since(d, kRev6) && in.Remaining() > 0;
    // The value used when no mode was sent is a placeholder: the checks and the assignment below
    // look at modeGiven before they look at mode.
    const std::uint8_t mode = modeGiven ? in.U8() : kLoopCurrentDisabled;
    // The address limit depends on the revision. This check, the mode check and the write-protect
    // check all come before the first change, so a refused request leaves both settings as they
    // were.
    if (address > (Since(d, kRev6) ? kMaxPollingAddress : kMaxPollingAddressRev5)) {
        return {kRcInvalidSelection, {}};
    }
    if (modeGiven && mode > kLoopCurrentEnabled) {
        return {kRcInvalidModeSelection, {}};
    }
    if (S(d).writeProtected) {
        return {kRcWriteProtected, {}};
    }
    DeviceState& s = d.State();
    s.pollingAddress = address;
    // Without a mode, address 0 enables the loop current and address 3 disables it. With a mode
    // the address has no say: address 3 with mode 1 keeps the loop current enabled.
    s.loopCurrentEnabled = modeGiven ? mode == kLoopCurrentEnabled : address == 0;
    d.MarkConfigChanged();
    ByteWriter w;
    w.U8(address);
    // Reports the mode now in force even when the request did not name one: a request of 03 alone
    // is answered with 03 00.
    if (Since(d, kRev6)) {
        w.U8(s.loopCurrentEnabled ? kLoopCurrentEnabled : kLoopCurrentDisabled);
    }
    return Ok(w);
}

CommandResult ReadLoopConfiguration(SimDevice& d, const CommandRequest&) {
    ByteWriter w;
    w.U8(S(d).pollingAddress);
    w.U8(S(d).loopCurrentEnabled ? kLoopCurrentEnabled : kLoopCurrentDisabled);
    return Ok(w);
}

CommandResult ReadDynamicVariableClassifications(SimDevice& d, const CommandRequest&) {
    ByteWriter w;
    for (const DeviceVariable& v : S(d).variables) {
        w.U8(v.classification);
    }
    return Ok(w);
}

// One answer entry of command 9. The defaults are the complete answer for a code the device does
// not know: no class, unit not used, NaN and a bad status.
struct Slot {
    std::uint8_t classification = 0;
    std::uint8_t units = kUnitNotUsed;
    std::uint32_t valueBits = kNotANumber;
    std::uint8_t status = kValueBadConstant;
};

// Maps a command 9 code to its entry. The low codes and 246 to 249 lead to stored variables, 244
// and 245 to the loop output, and other codes to the default Slot, so an unknown code spoils its
// own entry and not the whole reply.
Slot LookUpVariable(const SimDevice& d, std::uint8_t code, SimDevice::TimePoint now) {
    auto variable = [&](std::size_t index) {
        const DeviceVariable& v = S(d).variables[index];
        return Slot{v.classification, v.units,
                    std::bit_cast<std::uint32_t>(d.VariableValue(index, now)), kValueGood};
    };
    if (code < kDynamicVariableCount) {
        return variable(code);
    }
    // Code 246 gives index 0 and code 249 gives index 3.
    if (code >= kCodePrimaryVariable && code <= kCodeQuaternaryVariable) {
        return variable(code - kCodePrimaryVariable);
    }
    const LoopOutput loop = d.Loop(now);
    if (code == kCodePercentOfRange) {
        return {kClassNone, kUnitPercent, std::bit_cast<std::uint32_t>(loop.percentOfRange),
                kValueGood};
    }
    if (code == kCodeLoopCurrent) {
        return {kClassNone, kUnitMilliampere, std::bit_cast<std::uint32_t>(loop.current),
                kValueGood};
    }
    return {};
}

std::uint32_t HartTimeOfDay() {
    const auto sinceEpoch = kv::platform::Clock().WallNow().time_since_epoch();
    // The remainder after whole days since the clock's epoch. No time zone is applied, so midnight
    // is that of the epoch's own time scale.
    const auto sinceMidnight = sinceEpoch % kDay;
    // One o'clock is 3600 * 32000 = 115,200,000 units. A full day is 2,764,800,000, which fits 32
    // bits unsigned but would overflow a signed 32-bit integer.
    return static_cast<std::uint32_t>(std::chrono::duration_cast<HartTimeUnits>(sinceMidnight).count());
}

// The reply is a status byte followed by eight bytes for each code: code, class, unit, four value
// bytes and status. Eight slots at revision 7 make 1 + 64 + 4 = 69 bytes with the time stamp.
CommandResult ReadDeviceVariables(SimDevice& d, const CommandRequest& r) {
    const std::size_t maxSlots = Since(d, kRev7) ? kMaxSlotsRev7 : kMaxSlotsRev6;
    if (r.data.empty()) {
        return {kRcTooFewDataBytes, {}};
    }
    ByteWriter w;
    w.U8(S(d).extendedStatus);
    // Codes beyond the slot limit are ignored, not refused: ten codes at revision 7 get the first
    // eight answered. The minimum also keeps first() within the span when fewer codes arrive.
    for (const std::uint8_t code : r.data.first(std::min(r.data.size(), maxSlots))) {
        const Slot slot = LookUpVariable(d, code, r.now);
        w.U8(code).U8(slot.classification).U8(slot.units).U32(slot.valueBits).U8(slot.status);
    }
    if (Since(d, kRev7)) {
        // The stamp comes from the wall clock, while the values above were worked out for r.now.
        w.U32(HartTimeOfDay());
    }
    return Ok(w);
}

CommandResult ReadUniqueIdentifierByTag(SimDevice& d, const CommandRequest& r) {
    // The line answers with this device only when the tag in the request is its own.
    return ReadUniqueIdentifier(d, r);
}

CommandResult ReadMessage(SimDevice& d, const CommandRequest&) {
    return {kRcSuccess, PackAscii(S(d).message, kMessageChars)};
}

// The year is an offset in one byte: 2024 is sent as 124.
void AppendDate(ByteWriter& w, const HartDate& date) {
    w.U8(date.day).U8(date.month).U8(date.yearSince1900);
}

CommandResult ReadTagDescriptorDate(SimDevice& d, const CommandRequest&) {
    ByteWriter w;
    w.Bytes(PackAscii(S(d).tag, kTagChars)).Bytes(PackAscii(S(d).descriptor, kDescriptorChars));
    AppendDate(w, S(d).date);
    return Ok(w);
}

CommandResult ReadTransducerInformation(SimDevice& d, const CommandRequest&) {
    const DeviceState& s = S(d);
    ByteWriter w;
    w.U24(s.transducerSerialNumber).U8(s.transducerUnits);
    w.Float(s.upperTransducerLimit).Float(s.lowerTransducerLimit).Float(s.minimumSpan);
    return Ok(w);
}

CommandResult ReadOutputInformation(SimDevice& d, const CommandRequest&) {
    const DeviceState& s = S(d);
    ByteWriter w;
    w.U8(s.alarmSelection).U8(s.transferFunction).U8(s.rangeUnits);
    w.Float(s.upperRangeValue).Float(s.lowerRangeValue).Float(s.damping);
    w.U8(s.writeProtected ? kWriteProtectOn : kWriteProtectOff);
    // Before revision 7 this one byte carries the low eight bits of the distributor code.
    w.U8(Since(d, kRev7) ? kDistributorMoved
                         : static_cast<std::uint8_t>(s.privateLabelDistributor));
    if (Since(d, kRev6)) {
        w.U8(kAnalogChannelIsOutput);
    }
    return Ok(w);
}

CommandResult ReadFinalAssemblyNumber(SimDevice& d, const CommandRequest&) {
    ByteWriter w;
    w.U24(S(d).finalAssemblyNumber);
    return Ok(w);
}

// Writes echo the request's fields. Every field is read before anything changes, so a short
// request (response code 5) leaves the device untouched.
CommandResult Written(SimDevice& d, std::span<const std::uint8_t> echo) {
    // Callers store the new value first and call this last, so refused writes never reach the
    // change mark.
    d.MarkConfigChanged();
    // The echo is copied into the reply, because the span only views bytes owned elsewhere.
    return {kRcSuccess, {echo.begin(), echo.end()}};
}

CommandResult WriteMessage(SimDevice& d, const CommandRequest& r) {
    ByteReader in(r.data);
    const auto packed = in.Bytes(kPackedMessageBytes);
    if (S(d).writeProtected) {
        return {kRcWriteProtected, {}};
    }
    // The state keeps plain text, and ReadMessage packs it again. The echo uses the packed bytes
    // just as they were received.
    d.State().message = UnpackAscii(packed);
    return Written(d, packed);
}

CommandResult WriteTagDescriptorDate(SimDevice& d, const CommandRequest& r) {
    ByteReader in(r.data);
    const auto tag = in.Bytes(kPackedTagBytes);
    const auto descriptor = in.Bytes(kPackedDescriptorBytes);
    // Braced initialisers are evaluated from left to right, so the three reads take day, month and
    // year in wire order. Parentheses would not guarantee that.
    const HartDate date{in.U8(), in.U8(), in.U8()};
    if (S(d).writeProtected) {
        return {kRcWriteProtected, {}};
    }
    DeviceState& s = d.State();
    s.tag = UnpackAscii(tag);
    s.descriptor = UnpackAscii(descriptor);
    s.date = date;
    // Echoes 6 + 12 + 3 = 21 bytes for an 8-character tag and a 16-character descriptor. Further
    // request bytes are left out, and the reads above have already shown that this many exist.
    return Written(d, r.data.first(kPackedTagBytes + kPackedDescriptorBytes + 3));
}

CommandResult WriteFinalAssemblyNumber(SimDevice& d, const CommandRequest& r) {
    ByteReader in(r.data);
    const std::uint32_t number = in.U24();
    if (S(d).writeProtected) {
        return {kRcWriteProtected, {}};
    }
    d.State().finalAssemblyNumber = number;
    return Written(d, r.data.first(3));
}

// The long tag travels as plain bytes, without the packing used for the short tag.
CommandResult ReadLongTag(SimDevice& d, const CommandRequest&) {
    return {kRcSuccess, {S(d).longTag.begin(), S(d).longTag.end()}};
}

CommandResult WriteLongTag(SimDevice& d, const CommandRequest& r) {
    ByteReader in(r.data);
    const auto longTag = in.Bytes(kLongTagBytes);
    if (S(d).writeProtected) {
        return {kRcWriteProtected, {}};
    }
    std::ranges::copy(longTag, d.State().longTag.begin());
    return Written(d, longTag);
}

CommandResult ResetConfigurationChanged(SimDevice& d, const CommandRequest& r) {
    // Revision 7 masters send the change counter they saw; older masters send nothing and
    // the flag is reset regardless.
    ByteReader in(r.data);
    // The conditions run from left to right, so the counter is read only at revision 7 and only
    // when two bytes are there; a single byte counts as no counter. If the device stands at 12 and
    // the master sends 00 0B, the flag stays set.
    if (Since(d, kRev7) && in.Remaining() >= 2 && in.U16() != S(d).configChangeCounter) {
        return {kRcConfigCounterMismatch, {}};
    }
    // The flag is kept per master: clearing it for the primary says nothing about the secondary.
    d.ClearConfigChanged(r.primaryMaster);
    ByteWriter w;
    if (Since(d, kRev7)) {
        w.U16(S(d).configChangeCounter);
    }
    return Ok(w);
}

CommandResult ReadAdditionalStatus(SimDevice& d, const CommandRequest& r) {
    // Taken once, so the bytes compared with the request are the same bytes that go into the
    // reply.
    auto status = d.AdditionalStatus(r.now);
    // A revision 7 master may send back the bytes it last read; "more status available" only
    // clears when they match what the device reports now.
    if (Since(d, kRev7) && !r.data.empty()) {
        // Only the common length is compared: a master that sends 6 bytes to a device reporting 9
        // needs to match the first 6.
        const std::size_t n = std::min(r.data.size(), status.size());
        if (!std::equal(status.begin(), status.begin() + static_cast<std::ptrdiff_t>(n),
                        r.data.begin())) {
            // The refusal still carries the current status, so the master can send back the right
            // bytes next time.
            return {kRcStatusBytesMismatch, std::move(status)};
        }
    }
    d.AcknowledgeAdditionalStatus(r.primaryMaster, r.now);
    return {kRcSuccess, std::move(status)};
}

bool Burstable(std::uint8_t command) {
    return std::ranges::find(kBurstableCommands, command) != kBurstableCommands.end();
}

CommandResult WriteBurstModeCommandNumber(SimDevice& d, const CommandRequest& r) {
    ByteReader in(r.data);
    const std::uint8_t command = in.U8();
    if (!Burstable(command)) {
        return {kRcInvalidSelection, {}};
    }
    if (S(d).writeProtected) {
        return {kRcWriteProtected, {}};
    }
    DeviceState& s = d.State();
    // Stored even while the device is not bursting; BurstModeControl picks it up when burst mode
    // is switched on.
    s.burstCommandChoice = command;
    // A bursting device changes its burst frames at once.
    if (s.burstCommand) {
        s.burstCommand = command;
    }
    return Written(d, r.data.first(1));
}

CommandResult BurstModeControl(SimDevice& d, const CommandRequest& r) {
    constexpr std::uint8_t kBurstOff = 0;
    constexpr std::uint8_t kBurstOn = 1;
    ByteReader in(r.data);
    const std::uint8_t mode = in.U8();
    if (mode != kBurstOff && mode != kBurstOn) {
        return {kRcInvalidSelection, {}};
    }
    if (S(d).writeProtected) {
        return {kRcWriteProtected, {}};
    }
    DeviceState& s = d.State();
    // An empty optional means no bursting. Switching off leaves burstCommandChoice alone, so
    // switching on again resumes the same command.
    s.burstCommand =
        mode == kBurstOn ? std::optional<std::uint8_t>{s.burstCommandChoice} : std::nullopt;
    return Written(d, r.data.first(1));
}

// Each row holds the number, the first revision that knows the command, the handler and the name.
// Numbers must be unique, since a search stops at the first match, and the array size must grow
// with the rows.
constexpr std::array<UniversalCommand, 24> kCommands{{
    {0, kRev5, ReadUniqueIdentifier, "Read Unique Identifier"},
    {1, kRev5, ReadPrimaryVariable, "Read Primary Variable"},
    {2, kRev5, ReadLoopCurrentAndPercent, "Read Loop Current And Percent Of Range"},
    {3, kRev5, ReadDynamicVariables, "Read Dynamic Variables And Loop Current"},
    {6, kRev5, WritePollingAddress, "Write Polling Address"},
    {7, kRev6, ReadLoopConfiguration, "Read Loop Configuration"},
    {8, kRev6, ReadDynamicVariableClassifications, "Read Dynamic Variable Classifications"},
    {9, kRev6, ReadDeviceVariables, "Read Device Variables With Status"},
    {11, kRev5, ReadUniqueIdentifierByTag, "Read Unique Identifier By Tag"},
    {12, kRev5, ReadMessage, "Read Message"},
    {13, kRev5, ReadTagDescriptorDate, "Read Tag, Descriptor, Date"},
    {14, kRev5, ReadTransducerInformation, "Read PV Transducer Information"},
    {15, kRev5, ReadOutputInformation, "Read Device Information"},
    {16, kRev5, ReadFinalAssemblyNumber, "Read Final Assembly Number"},
    {17, kRev5, WriteMessage, "Write Message"},
    {18, kRev5, WriteTagDescriptorDate, "Write Tag, Descriptor, Date"},
    {19, kRev5, WriteFinalAssemblyNumber, "Write Final Assembly Number"},
    {20, kRev6, ReadLongTag, "Read Long Tag"},
    {21, kRev6, ReadUniqueIdentifierByTag, "Read Unique Identifier By Long Tag"},
    {22, kRev6, WriteLongTag, "Write Long Tag"},
    {38, kRev5, ResetConfigurationChanged, "Reset Configuration Changed Flag"},
    {48, kRev5, ReadAdditionalStatus, "Read Additional Device Status"},
    {108, kRev5, WriteBurstModeCommandNumber, "Write Burst Mode Command Number"},
    {109, kRev5, BurstModeControl, "Burst Mode Control"},
}};

}  // namespace

std::span<const UniversalCommand> UniversalCommands() { return kCommands; }

// Returns null both for a number not in the table and for a command newer than the given revision:
// command 9 is null at revision 5 and found at 6. The pointer refers to the static table, so
// callers must not free it.
const UniversalCommand* FindUniversalCommand(std::uint8_t number, std::uint8_t revision) {
    const auto it = std::ranges::find(kCommands, number, &UniversalCommand::number);
    return it != kCommands.end() && revision >= it->firstRevision ? &*it : nullptr;
}

// Ignores the revision, so a command the device is too old for still has a name. An unknown number
// gives an empty string, not null.
const char* UniversalCommandName(std::uint8_t number) {
    const auto it = std::ranges::find(kCommands, number, &UniversalCommand::number);
    return it != kCommands.end() ? it->name : "";
}

}  // namespace kv::hartsim
