/*
 * Answers a device's commands from a table of rows, each naming the fields of a request and its
 * reply, with a second table giving every field's type code. Execute picks the row, cuts the
 * request into fields and lets the behaviour refuse it. A universal row then goes to the shared
 * handler; another row stores its fields, acts, prepares and packs the reply. Both paths meet in
 * m_values, which holds each field's bytes as they travel, so the getters and setters work on the
 * same data as the replies.
 */
#include "TableDevice.h"

#include <algorithm>
#include <bit>

#include "kv/hartsim/ByteReader.h"
#include "kv/hartsim/PackedAscii.h"
#include "kv/hartsim/SimDevice.h"
#include "kv/hartsim/UniversalCommands.h"

namespace kv::hartsim::table {

namespace {

constexpr std::uint8_t kDeviceTypeXr = 202;
constexpr std::uint8_t kDeviceTypeXrHart5 = 206;
constexpr std::uint8_t kDeviceTypeXrOld = 204;
constexpr std::uint8_t kFirstG6Revision = 6;

// Type codes (the low byte of a parameter's type).
constexpr std::uint8_t kCodeBytes = 100;  // 100 + n: n raw bytes
constexpr std::uint8_t kCodeWords = 150;  // 150 + n: n 16-bit words
constexpr std::uint8_t kCodeText = 200;   // 200 + n: n characters, packed
constexpr std::uint8_t kCodeMaxCount = 49;
constexpr std::uint8_t kCodeUnsigned = 8;
constexpr std::uint8_t kCodeFamily = 7;

std::size_t ScalarSize(std::uint8_t code) {
    switch (code & kCodeFamily) {
        case 1:
            return 1;
        case 2:
            return 2;
        case 3:
            return 3;
        case 4:
        case 5:
            return 4;
        default:
            return 0;
    }
}

}  // namespace

std::size_t WireSize(std::uint8_t code) {
    // The low three bits give the size and bit 3 marks unsigned: 2 and 10 (8 + 2) both take two
    // bytes.
    if (code < 16) {
        // A float has no unsigned form; 12 would read as one, but no row uses it.
        return (code & kCodeUnsigned) != 0 && (code & kCodeFamily) == 4 ? 0 : ScalarSize(code);
    }
    // The bases are tested from the highest down, because a text code would also pass the lower
    // bounds below. Four characters pack into three bytes: 208 is 8 characters in 6 bytes, while
    // 206 gives 0 because 6 is no multiple of 4.
    if (code >= kCodeText) {
        const std::size_t chars = code - kCodeText;
        return chars % 4 == 0 ? chars / 4 * 3 : 0;
    }
    if (code >= kCodeWords && code - kCodeWords <= kCodeMaxCount) {
        return 2U * (code - kCodeWords);
    }
    if (code >= kCodeBytes && code - kCodeBytes <= kCodeMaxCount) {
        return code - kCodeBytes;
    }
    return 0;
}

std::optional<RowSet> SetFor(std::uint8_t deviceType, std::uint8_t universalRevision) {
    if (deviceType == kDeviceTypeXr || deviceType == kDeviceTypeXrHart5) {
        return universalRevision >= kFirstG6Revision ? kSetG6 : kSetG5;
    }
    if (deviceType == kDeviceTypeXrOld) {
        return kSetG5;
    }
    return std::nullopt;
}

TableDevice::TableDevice(std::span<const Row> rows, std::span<const ParamType> types)
    : m_rows(rows), m_types(types) {}

const Row* TableDevice::Find(std::uint8_t number, RowSet set) const {
    // A number may have several rows for different sets. Sets are bit masks and the first overlap
    // wins, so row order matters if two rows share a set.
    const auto it = std::ranges::find_if(
        m_rows, [&](const Row& r) { return r.number == number && (r.sets & set) != 0; });
    return it == m_rows.end() ? nullptr : &*it;
}

// An unknown name gets code 0 and so size 0: it reads as no bytes and adds nothing to a reply.
std::uint8_t TableDevice::TypeOf(std::string_view name) const {
    const auto it = std::ranges::find(m_types, name, &ParamType::name);
    return it == m_types.end() ? 0 : it->code;
}

std::size_t TableDevice::SizeOf(std::string_view name) const {
    return WireSize(TypeOf(name));
}

Values TableDevice::Unpack(std::span<const std::string_view> names,
                           std::span<const std::uint8_t> data, bool strict) const {
    ByteReader in(data);
    Values values;
    for (const std::string_view name : names) {
        // An empty name ends the list, so names after it are not read.
        if (name.empty()) {
            break;
        }
        const std::size_t size = SizeOf(name);
        if (!strict && in.Remaining() < size) {
            break;  // a reply that stops early is read as far as it goes
        }
        const auto bytes = in.Bytes(size);  // a short request: response code 5
        values[std::string(name)].assign(bytes.begin(), bytes.end());
    }
    return values;
}

std::vector<std::uint8_t> TableDevice::Pack(const Row& row) const {
    std::vector<std::uint8_t> data;
    for (const std::string_view name : row.reply) {
        if (name.empty()) {
            break;
        }
        const auto bytes = Bytes(name);
        data.insert(data.end(), bytes.begin(), bytes.end());
    }
    return data;
}

CommandResult TableDevice::Execute(SimDevice& device, const CommandRequest& request, RowSet set,
                                   TableBehaviour& behaviour) {
    // A pending restart runs before the next request is looked up, even if that request turns out
    // not to be implemented.
    if (m_restartPending) {
        m_restartPending = false;
        device.Restart();
    }
    const Row* row = Find(request.command, set);
    if (row == nullptr) {
        return {kRcNotImplemented, {}};
    }
    // Every field is read before anything changes: a short request changes nothing.
    Values in = Unpack(row->request, request.data, true);
    // A copy, because the fields are moved out of the map further down. A refused request is still
    // recorded here, with an empty last reply.
    m_lastRequest = in;
    m_lastReply.clear();
    if (const auto refused = behaviour.Refuse(*row, in, device, request.now)) {
        return {*refused, {}};
    }
    if (row->universal) {
        const UniversalCommand* universal =
            FindUniversalCommand(row->number, device.State().universalRevision);
        CommandResult result = universal != nullptr ? universal->handler(device, request)
                                                    : CommandResult{kRcNotImplemented, {}};
        if (CarriesData(result.responseCode)) {
            // The handler's answer is copied into m_values, so other rows that name these fields
            // report the same values. The read is lenient because the reply may be shorter than
            // the row.
            m_lastReply = Unpack(row->reply, result.data, false);
            for (const auto& [name, bytes] : m_lastReply) {
                m_values[name] = bytes;
            }
        }
        return result;
    }
    // The fields are stored before Act runs and stay stored even when it returns a code, which
    // ends the command without data.
    for (auto& [name, bytes] : in) {
        m_values[name] = std::move(bytes);
    }
    if (const auto code = behaviour.Act(*row, device, request.now)) {
        return {*code, {}};
    }
    // Must come before Pack, so that values refreshed here go out in this reply.
    behaviour.Prepare(*row, device, request.now);
    CommandResult result{kRcSuccess, Pack(*row)};
    m_lastReply = Unpack(row->reply, result.data, false);
    return result;
}

// Rows of every set are registered; Execute turns away a number that the device's own set lacks.
void TableDevice::Route(SimDevice& device, const CommandHandler& handler) const {
    for (const Row& row : m_rows) {
        device.SetCommand(row.number, handler);
    }
}

// The index counts from 0 but the names from 1: byte 0 changes FaultCode1 and the history field
// ending in 1. The mask is OR-ed in, so bits raised earlier stay set.
void TableDevice::RaiseFault(std::size_t byte, std::uint8_t mask, std::string_view history) {
    const std::string n = std::to_string(byte + 1);
    SetNumber("FaultCode" + n, Number("FaultCode" + n) | mask);
    const std::string historyName = std::string(history) + n;
    SetNumber(historyName, Number(historyName) | mask);
}

// The result has the size the type demands, whatever is stored: a missing value reads as zeros, a
// short one is filled with zeros at the end and a long one is cut.
std::vector<std::uint8_t> TableDevice::Bytes(std::string_view name) const {
    std::vector<std::uint8_t> bytes(SizeOf(name), 0);
    if (const auto it = m_values.find(name); it != m_values.end()) {
        std::copy_n(it->second.begin(), std::min(bytes.size(), it->second.size()), bytes.begin());
    }
    return bytes;
}

std::uint32_t TableDevice::Number(std::string_view name) const {
    std::uint32_t value = 0;
    for (const std::uint8_t b : Bytes(name)) {
        // Most significant byte first: 01 F4 gives 500. In a field longer than four bytes only the
        // last four count.
        value = value << 8 | b;
    }
    return value;
}

float TableDevice::Float(std::string_view name) const {
    // Meaningful for four-byte fields only: 42 48 00 00 reads as 50.0.
    return std::bit_cast<float>(Number(name));
}

std::string TableDevice::Text(std::string_view name) const {
    return UnpackAscii(Bytes(name));
}

void TableDevice::SetBytes(std::string_view name, std::span<const std::uint8_t> bytes) {
    std::vector<std::uint8_t> value(SizeOf(name), 0);
    std::copy_n(bytes.begin(), std::min(value.size(), bytes.size()), value.begin());
    m_values[std::string(name)] = std::move(value);
}

void TableDevice::SetNumber(std::string_view name, std::uint32_t value) {
    std::vector<std::uint8_t> bytes(SizeOf(name), 0);
    // Fills from the last byte backwards, so a value too large for the field loses its high bytes:
    // 500 in one byte is stored as F4, or 244.
    for (auto it = bytes.rbegin(); it != bytes.rend(); ++it) {
        *it = static_cast<std::uint8_t>(value);
        value >>= 8;
    }
    m_values[std::string(name)] = std::move(bytes);
}

void TableDevice::SetFloat(std::string_view name, float value) {
    SetNumber(name, std::bit_cast<std::uint32_t>(value));
}

void TableDevice::SetText(std::string_view name, std::string_view text) {
    // The character count comes back from the packed size: 6 bytes hold 8 characters.
    const std::size_t chars = SizeOf(name) / 3 * 4;
    SetBytes(name, PackAscii(text, chars));
}

}  // namespace kv::hartsim::table
