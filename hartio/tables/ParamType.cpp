/*
 * Splits a parameter type code into kind, signedness and element count, and derives from them the
 * bytes a variable needs, the bytes on the wire and the bytes a block read asks for. The size
 * functions switch on the decoded kind, so a new kind needs its own case in StorageSize and
 * WireSize, while BlockReadSize passes kinds it does not name on to WireSize.
 */
#include "tables/ParamType.h"

#include "line/PackedAscii.h"

namespace kv::hartio {

namespace {

constexpr int kCodeByte = 0xFF;
constexpr int kScalarLimit = 16;
constexpr int kUnsignedMark = 8;
constexpr int kScalarBits = 7;
constexpr int kPacketCode = 17;
constexpr int kBytesBase = 100;
constexpr int kInt16ArrayBase = 150;
constexpr int kTextBase = 200;

ParamKind ScalarKind(int bits) {
    switch (bits) {
        case 1:
            return ParamKind::Int8;
        case 2:
            return ParamKind::Int16;
        case 3:
            return ParamKind::Int24;
        case 4:
            return ParamKind::Float;
        case 5:
            return ParamKind::Int32;
        default:
            return ParamKind::Invalid;
    }
}

}  // namespace

ParamType DecodeParamType(int code) {
    // Higher bits go first, so 456 (0x1C8) decodes like 200, a text of zero characters.
    code &= kCodeByte;
    if (code < kScalarLimit) {
        // Code 11 gives 11 & 7 = 3, a 24-bit value, with the mark 8 set. Codes 0, 6 and 7, with or
        // without the mark, come out Invalid.
        return {ScalarKind(code & kScalarBits), (code & kUnsignedMark) != 0, 1};
    }
    if (code == kPacketCode) {
        return {ParamKind::Packet, false, 1};
    }
    // The bases are tested from the highest down because each test has only a lower bound; in the
    // other order 208 would pass as 108 raw bytes instead of 8 characters.
    if (code >= kTextBase) {
        return {ParamKind::Text, false, static_cast<std::size_t>(code - kTextBase)};
    }
    if (code >= kInt16ArrayBase) {
        return {ParamKind::Int16Array, false, static_cast<std::size_t>(code - kInt16ArrayBase)};
    }
    if (code >= kBytesBase) {
        return {ParamKind::Bytes, false, static_cast<std::size_t>(code - kBytesBase)};
    }
    // Code 16 and codes 18 to 99 end here as Invalid.
    return {};
}

std::size_t StorageSize(int code) {
    const ParamType type = DecodeParamType(code);
    switch (type.kind) {
        case ParamKind::Int8:
            return 1;
        case ParamKind::Int16:
            return 2;
        case ParamKind::Int24:
        case ParamKind::Float:
        case ParamKind::Int32:
            return 4;
        case ParamKind::Packet:
            return kPacketStorage;
        case ParamKind::Bytes:
            return type.count;
        case ParamKind::Int16Array:
            return 2 * type.count;
        case ParamKind::Text:
            return type.count + 1;
        case ParamKind::Invalid:
            break;
    }
    return 0;
}

std::optional<std::size_t> WireSize(const ParamType& type) {
    switch (type.kind) {
        case ParamKind::Int8:
            return 1;
        case ParamKind::Int16:
            return 2;
        case ParamKind::Int24:
            return 3;
        case ParamKind::Float:
        case ParamKind::Int32:
            return 4;
        case ParamKind::Bytes:
            return type.count;
        case ParamKind::Int16Array:
            return 2 * type.count;
        case ParamKind::Text:
            return PackedAsciiSize(type.count);
        case ParamKind::Packet:
        case ParamKind::Invalid:
            break;
    }
    // Empty rather than 0, because 0 is a real size: code 100 is a byte array with no elements.
    return std::nullopt;
}

std::size_t BlockReadSize(int code) {
    const ParamType type = DecodeParamType(code);
    switch (type.kind) {
        // Code 208 answers 8 here, while its storage takes 9 bytes.
        case ParamKind::Text:
            return type.count;
        case ParamKind::Packet:
        case ParamKind::Invalid:
            return 0;
        default:
            return WireSize(type).value_or(0);
    }
}

}  // namespace kv::hartio
