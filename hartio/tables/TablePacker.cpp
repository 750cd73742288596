/*
 * Turns bound caller variables into request frames, and reply bytes back into those variables.
 * Both directions find the entry of the command word, list its parameter names, resolve each name
 * through the address table and convert the value by its decoded type; words from 256 on go
 * through the parameter table instead. A frame is finished only after its last value was added, so
 * it is complete only when the result is Built. Unpacking stores values one by one, so a stop in
 * the middle leaves the earlier variables already written.
 */
#include "tables/TablePacker.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "line/PackedAscii.h"
#include "tables/DeviceTables.h"
#include "tables/FrameBuilder.h"
#include "tables/ParamAddressTable.h"
#include "tables/ParamType.h"
#include "tables/ReplyReader.h"
#include "tables/TableEntry.h"

namespace kv::hartio {

namespace {

constexpr int kCommandMask = 0xFF;
constexpr int kBlockWrite = 129;
constexpr std::uint32_t kInt24SignBit = 0x800000;
constexpr std::uint32_t kInt24SignExtension = 0xFF000000;

// The caller's variables have no alignment we can rely on: every access copies bytes.
template <class T>
T Load(const void* address) {
    T value;
    std::memcpy(&value, address, sizeof value);
    return value;
}

template <class T>
void Store(void* address, T value) {
    std::memcpy(address, &value, sizeof value);
}

std::uint32_t BigEndian(std::span<const std::uint8_t> bytes) {
    // The first byte is the most significant: 0x01 0x02 gives 0x0102, which is 258.
    std::uint32_t value = 0;
    for (std::uint8_t byte : bytes) {
        value = (value << 8) | byte;
    }
    return value;
}

// The bound NUL-terminated text, at most `characters` long.
std::string_view BoundText(const void* address, std::size_t characters) {
    const char* text = static_cast<const char*>(address);
    // strnlen stops at the field width, so a text that fills the whole field needs no NUL behind
    // it.
    return {text, strnlen(text, characters)};
}

// Appends one bound value; false when its type cannot be sent.
bool AppendValue(const ParamType& type, const void* address, FrameBuilder& frame) {
    switch (type.kind) {
        case ParamKind::Int8:
            frame.AddChar(Load<std::uint8_t>(address));
            return true;
        case ParamKind::Int16:
            frame.AddInt2(Load<std::int16_t>(address));
            return true;
        case ParamKind::Int24:
            frame.AddInt3(Load<std::int32_t>(address));
            return true;
        case ParamKind::Float:
            frame.AddFloat(Load<float>(address));
            return true;
        case ParamKind::Int32:
            frame.AddInt4(Load<std::int32_t>(address));
            return true;
        case ParamKind::Bytes:
            frame.AddBytes({static_cast<const std::uint8_t*>(address), type.count});
            return true;
        case ParamKind::Int16Array: {
            // The values go through a vector of their own because the frame takes an array of
            // int16, and the caller's address may not be aligned for one.
            std::vector<std::int16_t> values(type.count);
            std::memcpy(values.data(), address, values.size() * sizeof(std::int16_t));
            frame.AddInt2Array(values);
            return true;
        }
        case ParamKind::Text:
            frame.AddAscii(type.count, BoundText(address, type.count));
            return true;
        // A Packet is only taken from replies; a request parameter of this kind ends as
        // NotPackable in AppendNamed.
        case ParamKind::Packet:
        case ParamKind::Invalid:
            break;
    }
    return false;
}

// Expects a non-null address and as many bytes as the type takes on the wire; ReadValue checks
// both before it calls.
void StoreValue(const ParamType& type, std::span<const std::uint8_t> bytes, void* address) {
    switch (type.kind) {
        case ParamKind::Int8:
            Store(address, bytes[0]);
            break;
        case ParamKind::Int16:
            Store(address, static_cast<std::uint16_t>(BigEndian(bytes)));
            break;
        case ParamKind::Int24: {
            std::uint32_t value = BigEndian(bytes);
            // Copies the sign of a 24-bit value into the top byte: 0xFFFFFE has bit 23 set and
            // becomes 0xFFFFFFFE, which is -2, while an unsigned type keeps 0x00FFFFFE.
            if (!type.isUnsigned && (value & kInt24SignBit) != 0) {
                value |= kInt24SignExtension;
            }
            // Writes four bytes although three came over the wire, so the bound variable must be
            // 32 bits wide.
            Store(address, value);
            break;
        }
        case ParamKind::Float:
        case ParamKind::Int32:
            // A float arrives as its bit pattern; storing the assembled 32 bits unchanged gives
            // the float back without a numeric conversion.
            Store(address, BigEndian(bytes));
            break;
        case ParamKind::Int16Array:
            for (std::size_t i = 0; i < type.count; ++i) {
                // Each element is assembled on its own, since the byte order is per value: element
                // 3 comes from bytes 6 and 7.
                const auto value = static_cast<std::uint16_t>(BigEndian(bytes.subspan(2 * i, 2)));
                Store(static_cast<std::uint8_t*>(address) + 2 * i, value);
            }
            break;
        case ParamKind::Text: {
            const std::string text = UnpackAscii(bytes, type.count);
            const std::size_t n = std::min(text.size(), type.count);
            std::memcpy(address, text.data(), n);
            // The terminator goes behind the text, so a bound text variable needs type.count + 1
            // characters.
            static_cast<char*>(address)[n] = '\0';
            break;
        }
        case ParamKind::Bytes:
        case ParamKind::Packet:
            std::memcpy(address, bytes.data(), bytes.size());
            break;
        case ParamKind::Invalid:
            break;
    }
}

// Short means the reply ran out, which ReadAll accepts as a normal end; Invalid means the type has
// no readable size, which makes the whole unpack fail.
enum class ReadOutcome { Stored, Short, Invalid };

// Takes one value from the reply and stores it in the bound variable; an unbound one (null
// address) is taken and dropped.
ReadOutcome ReadValue(const ParamType& type, void* address, ReplyReader& reply) {
    if (type.kind == ParamKind::Packet) {
        // The byte count and every byte it counts (response code, device status, data), as
        // they came; a count byte holds at most 255, so it always fits the 256-byte variable.
        const auto counted = reply.TakeCounted();
        if (!counted) {
            return ReadOutcome::Short;
        }
        if (address) {
            std::memcpy(address, counted->data(), std::min(counted->size(), kPacketStorage));
        }
        return ReadOutcome::Stored;
    }
    const std::optional<std::size_t> size = WireSize(type);
    if (!size) {
        return ReadOutcome::Invalid;
    }
    const auto bytes = reply.Take(*size);
    if (!bytes) {
        return ReadOutcome::Short;
    }
    // The bytes were taken above even for a null address, so the next value is still read from its
    // own place in the reply.
    if (address) {
        StoreValue(type, *bytes, address);
    }
    return ReadOutcome::Stored;
}

std::string Format(const char* format, int number) {
    // The longest message used here stays under 64 characters even with an 11-character number.
    // The format must hold exactly one %d.
    char text[64];
    std::snprintf(text, sizeof text, format, number);
    return text;
}

// Appends the bound value of one request parameter.
PackResult AppendNamed(const ParamAddressTable& addresses, std::string_view name,
                       FrameBuilder& frame) {
    const auto found = addresses.FindExact(name);
    if (!found) {
        return PackResult::NotPackable;
    }
    if (!found->address) {
        return PackResult::Unbound;
    }
    if (!AppendValue(DecodeParamType(found->type), found->address, frame)) {
        return PackResult::NotPackable;
    }
    return PackResult::Built;
}

PackResult AppendAll(const ParamAddressTable& addresses, std::span<const std::string_view> names,
                     FrameBuilder& frame) {
    // Stops at the first name that fails and leaves the values before it in the frame, so the
    // caller must not finish the frame unless the result is Built.
    for (std::string_view name : names) {
        const PackResult result = AppendNamed(addresses, name, frame);
        if (result != PackResult::Built) {
            return result;
        }
    }
    return PackResult::Built;
}

}  // namespace

void TablePacker::LogLine(std::string_view text) const {
    // Calling an empty std::function throws, so a packer made without a log skips the line.
    if (m_log) {
        m_log(text);
    }
}

PackResult TablePacker::PackData(int commandWord, FrameBuilder& frame) const {
    if (commandWord >= kBlockCommandFlag) {
        return PackBlock(commandWord, frame);
    }
    const ParamAddressTable* addresses = m_tables.Addresses();
    const auto offset = m_tables.Commands().Offset(commandWord);
    if (!addresses || !offset) {
        return PackResult::NotPackable;
    }
    // Begun only after the lookups, so an undefined command leaves the frame as it was.
    frame.Begin(static_cast<std::uint8_t>(commandWord));
    const auto names =
        EntryParameters(m_tables.Commands().Text(), *offset, ParamDirection::Request);
    const PackResult result = AppendAll(*addresses, names, frame);
    if (result == PackResult::Built) {
        frame.Finish();
    }
    return result;
}

PackResult TablePacker::PackBlock(int commandWord, FrameBuilder& frame) const {
    // Keeps the low byte: word 384 (0x180) gives 128, a block read, and 385 (0x181) gives 129, a
    // block write.
    const int command = commandWord & kCommandMask;
    const int block = m_tables.BlockParameter();
    frame.Begin(static_cast<std::uint8_t>(command));
    frame.AddChar(static_cast<std::uint8_t>(block));
    const ParamAddressTable* addresses = m_tables.Addresses();
    const auto offset = m_tables.Parameters().Offset(block);
    // The block number travels as one byte, so one above 255 is refused. The frame has been begun
    // by now but stays unfinished.
    if (!addresses || !offset || block > kCommandMask) {
        return PackResult::NotPackable;
    }
    const auto names = EntryValueNames(m_tables.Parameters().Text(), *offset);
    if (command == kBlockWrite) {
        const PackResult result = AppendAll(*addresses, names, frame);
        if (result == PackResult::Built) {
            frame.Finish();
        }
        return result;
    }
    // A block read asks for the number of data bytes its values take.
    std::size_t asked = 0;
    for (std::string_view name : names) {
        const auto found = addresses->FindExact(name);
        // The variables must be bound before the read is sent, because ReadAll fails a block reply
        // on an unbound one.
        if (found && !found->address) {
            return PackResult::Unbound;
        }
        asked += found ? BlockReadSize(found->type) : 0;
    }
    frame.AddChar(static_cast<std::uint8_t>(asked));
    frame.Finish();
    return PackResult::Built;
}

UnpackResult TablePacker::UnpackData(int commandWord, ReplyReader& reply) const {
    if (commandWord >= kBlockCommandFlag) {
        return UnpackBlock(commandWord, reply);
    }
    const auto offset = m_tables.Commands().Offset(commandWord);
    if (!m_tables.Addresses() || !offset) {
        return UnpackResult::Failed;
    }
    LogLine(Format("UnpackData: cmd = %d\r\n", commandWord));
    const auto names =
        EntryParameters(m_tables.Commands().Text(), *offset, ParamDirection::Response);
    return ReadAll(names, Strictness::Command, commandWord, reply);
}

UnpackResult TablePacker::UnpackBlock(int commandWord, ReplyReader& reply) const {
    const int command = commandWord & kCommandMask;
    // A write reply brings no values for the variables, so it is done without touching the reader.
    if (command == kBlockWrite) {
        return UnpackResult::Done;
    }
    const auto offset = m_tables.Parameters().Offset(m_tables.BlockParameter());
    if (!m_tables.Addresses() || !offset) {
        return UnpackResult::Failed;
    }
    const auto names = EntryValueNames(m_tables.Parameters().Text(), *offset);
    // Passes the low byte, so a short block read is logged as cmd 128 and not as 384.
    return ReadAll(names, Strictness::Block, command, reply);
}

UnpackResult TablePacker::ReadAll(std::span<const std::string_view> names, Strictness strictness,
                                  int command, ReplyReader& reply) const {
    // Both callers have returned Failed already when there is no address table, so the pointer can
    // be dereferenced.
    const ParamAddressTable& addresses = *m_tables.Addresses();
    for (std::string_view name : names) {
        const auto found = addresses.FindExact(name);
        if (!found) {
            return strictness == Strictness::Block ? UnpackResult::Failed
                                                   : UnpackResult::UnknownName;
        }
        // In a command reply a null address goes on to ReadValue, which takes the bytes and drops
        // them.
        if (!found->address && strictness == Strictness::Block) {
            return UnpackResult::Failed;
        }
        switch (ReadValue(DecodeParamType(found->type), found->address, reply)) {
            case ReadOutcome::Stored:
                break;
            case ReadOutcome::Short:
                // A device with fewer values answers shorter; the values it did not send stay.
                LogLine(Format("UnpackData: short reply to cmd %d\r\n", command));
                // A value that is only partly there is not stored either, and the result is Done
                // for commands and block reads alike.
                return UnpackResult::Done;
            case ReadOutcome::Invalid:
                return UnpackResult::Failed;
        }
    }
    return UnpackResult::Done;
}

}  // namespace kv::hartio
