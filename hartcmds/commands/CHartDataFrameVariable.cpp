/*
 * Moves whole variables between their storage and the request or response of a frame. Arrays and
 * text are handled as one unit. Everything else is opened as a struct, element by element and
 * member by member, down to a single number or bit map. Numbers pass through as raw bits: the type
 * decides the bytes in the packet, and the element size decides the bytes in storage. Bit maps can
 * share a byte, tracked by m_BitMask, so a new whole variable first closes a byte left open. A
 * response that runs out raises an error.
 */
#include "kv/hartcmds/commands/CHartDataFrameVariable.h"

#include <cstring>
#include <stdexcept>
#include <vector>

#include "commands/DeviceText.h"
#include "kv/hartcmds/commands/CGibletsAndBits.h"
#include "kv/hartcmds/support/CKvHartException.h"
#include "kv/hartcmds/support/CKvHartRspOvrException.h"
#include "kv/hartcmds/support/RaiseLogged.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/hartcmds/values/CVarValue.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"

namespace {

// Bytes a log line lists.
constexpr std::int32_t kBytesPerLine = 40;

// Turns a null pointer into an exception at the point of entry, so the methods below can work with
// a reference.
CKvHartVariable& Checked(CKvHartVariable* variable) {
    if (variable == nullptr) {
        throw std::invalid_argument("no variable");
    }
    return *variable;
}

// These kinds carry their own element count. A plain number is not among them and takes the struct
// path, where it is its own member.
bool IsWholeKind(std::int32_t type) {
    return type == H_ARRAY || type == H_INTARR || type == H_ASCII;
}

std::int32_t ElementSize(const CKvHartVariable& variable) {
    const CVarValue* storage = variable.GetVarValue();
    // 0 stands for a variable without storage, and leads to the default branches of the two
    // functions below.
    return storage != nullptr ? storage->GetElementSize() : 0;
}

// Element index as its raw bits, zero-extended; throws CKvHartRspOvrException for an index
// outside the variable.
std::uint32_t ElementBits(const CKvHartVariable& variable, std::int32_t index) {
    // No sign is carried over: a stored byte of -1 comes back as 255. That does no harm when
    // adding, because the caller cuts the bits down to the width it sends.
    switch (ElementSize(variable)) {
        case 1: {
            std::uint8_t value = 0;
            variable.GetValueAt(&value, index, 1);
            return value;
        }
        case 2: {
            std::uint16_t value = 0;
            variable.GetValueAt(&value, index, 1);
            return value;
        }
        case 4: {
            std::uint32_t value = 0;
            variable.GetValueAt(&value, index, 1);
            return value;
        }
        default:
            variable.ValuePtrAt(index);  // the index check
            return 0;
    }
}

// Writes the low bytes of bits into element index, as many as the element holds.
void StoreElementBits(CKvHartVariable& variable, std::int32_t index, std::uint32_t bits) {
    // ValuePtrAt also checks the index. Without storage behind the element the value is dropped.
    void* element = variable.ValuePtrAt(index);
    if (element == nullptr) {
        return;
    }
    switch (ElementSize(variable)) {
        case 1: {
            // The upper bits are cut off, so 0x12C put into a one-byte element is stored as 0x2C.
            const auto value = static_cast<std::uint8_t>(bits);
            std::memcpy(element, &value, sizeof value);
            break;
        }
        case 2: {
            const auto value = static_cast<std::uint16_t>(bits);
            std::memcpy(element, &value, sizeof value);
            break;
        }
        case 4:
            std::memcpy(element, &bits, sizeof bits);
            break;
        default:
            break;
    }
}

// The text of a text variable, bounded by its storage.
std::string RawText(const CKvHartVariable& variable, std::int32_t n) {
    const CVarValue* storage = variable.GetVarValue();
    const auto* bytes = static_cast<const char*>(variable.ValuePtr());
    if (storage == nullptr || bytes == nullptr) {
        return {};
    }
    // Keeps the length between 0 and the capacity, whatever count the variable reports. The text
    // is not cut at a zero byte here, since one caller needs the full length.
    const auto limit = static_cast<std::size_t>(std::max(0, std::min(n, storage->GetCapacity())));
    return std::string(bytes, limit);
}

std::string ListBytes(std::int32_t count, const std::uint8_t* bytes) {
    std::string text = kv::hartcmds::StringPrintf("Count=%d: ", count);
    for (std::int32_t i = 0; i < count; ++i) {
        text += kv::hartcmds::StringPrintf("%02X", bytes[i]);
        // A line ends after 40 bytes and after the last one, so 41 bytes fill two lines. A count
        // of 0 gives just the heading.
        text += (i + 1) % kBytesPerLine == 0 || i + 1 == count ? '\n' : ' ';
    }
    return text;
}

}  // namespace

CHartDataFrameVariable::CHartDataFrameVariable() = default;

CHartDataFrameVariable::CHartDataFrameVariable(const KvVariant& reply) : CHartDataFrameEx(reply) {}

CHartDataFrameVariable::~CHartDataFrameVariable() = default;

// ---- whole variables

void CHartDataFrameVariable::AddVariable(CKvHartVariable* variable, std::int32_t index) {
    auto& checked = Checked(variable);
    // A whole variable starts on a byte of its own. If the one before it ended after three bits,
    // the other bits of that byte stay zero.
    CloseRqstBitMapByte();
    if (IsWholeKind(checked.GetHartType())) {
        ReallyAddVariable(&checked, index);
    } else {
        AddStruct(&checked);
    }
}

void CHartDataFrameVariable::GetVariable(CKvHartVariable* variable, std::int32_t index) {
    auto& checked = Checked(variable);
    // Raised before anything is read, so the variable keeps its old value. While a bit-map byte is
    // open the index still points at it, and a lack of data behind it is found by the checks after
    // the read.
    if (m_RspIndex >= m_RspLen) {
        RaiseNotEnoughData(m_RspIndex);
    }
    if (m_BitMask != kFirstBitMask) {
        m_BitMask = kFirstBitMask;
        ++m_RspIndex;
    }
    if (IsWholeKind(checked.GetHartType())) {
        ReallyGetVariable(&checked, index);
        // Marked here for arrays and text. GetStruct marks the members itself as it reads them.
        checked.SetInitialized(true);
    } else {
        GetStruct(&checked);
    }
}

void CHartDataFrameVariable::AddMember(CKvHartVariable* member, std::int32_t index) {
    auto& checked = Checked(member);
    // The bit-map test comes first, so a bit map that is also marked little-endian is still packed
    // bit by bit. GetMember decides in the same order, which keeps reading and writing in step.
    if (checked.IsBitMap()) {
        AddBitMap(&checked);
    } else if (checked.IsLittleEndian()) {
        ReallyAddVariableLittleEndian(&checked, index);
    } else {
        ReallyAddVariable(&checked, index);
    }
}

void CHartDataFrameVariable::GetMember(CKvHartVariable* member, std::int32_t index) {
    auto& checked = Checked(member);
    if (checked.IsBitMap()) {
        GetBitMap(&checked);
    } else if (checked.IsLittleEndian()) {
        ReallyGetVariableLittleEndian(&checked, index);
    } else {
        ReallyGetVariable(&checked, index);
    }
}

void CHartDataFrameVariable::AddStruct(CKvHartVariable* variable) {
    auto& checked = Checked(variable);
    // Only the values present are sent.
    const std::int32_t elements = checked.ActualCount();
    const std::int32_t members = checked.GetNumOfMembers();
    // The members are interleaved by element: a struct of A and B with two elements sends A0, B0,
    // A1, B1.
    for (std::int32_t i = 0; i < elements; ++i) {
        for (std::int32_t m = 0; m < members; ++m) {
            AddMember(checked.GetVariableAt(m), i);
        }
    }
}

void CHartDataFrameVariable::GetStruct(CKvHartVariable* variable) {
    auto& checked = Checked(variable);
    const std::int32_t elements = checked.StructMaxCount();
    const std::int32_t members = checked.GetNumOfMembers();
    for (std::int32_t i = 0; i < elements; ++i) {
        for (std::int32_t m = 0; m < members; ++m) {
            auto* member = checked.GetVariableAt(m);
            GetMember(member, i);
            // The count grows as the elements arrive, so after a response that ends early it tells
            // how many were really read.
            member->SetActualCount(i + 1);
            member->SetInitialized(true);
        }
        // An open bit-map byte counts as read.
        const std::int32_t consumed = m_RspIndex + (m_BitMask != kFirstBitMask ? 1 : 0);
        // Reading may stop before the maximum when the minimum is reached and the data is used up
        // exactly. With a minimum of 1, a maximum of 4, two-byte elements from index 2 and a
        // length of 6, it stops after two elements. If part of an element is left over, the loop
        // goes on and the read of the next element raises the error.
        if (checked.IsVariableCountRsp() && checked.GetMinCountRsp() <= i + 1 &&
            consumed == m_RspLen) {
            break;
        }
    }
}

// ---- one value by type

void CHartDataFrameVariable::ReallyAddVariable(CKvHartVariable* variable, std::int32_t index) {
    auto& checked = Checked(variable);
    switch (checked.GetHartType()) {
        case H_CHAR:
        case H_UCHAR:
            AddChar(static_cast<std::uint8_t>(ElementBits(checked, index)));
            break;
        case H_INT:
        case H_UINT:
            AddInt2(static_cast<std::uint16_t>(ElementBits(checked, index)));
            break;
        case H_INT3:
        case H_UINT3:
            AddInt3(ElementBits(checked, index));
            break;
        case H_FLOAT:  // the stored bits as they are
        case H_INT4:
        case H_UINT4:
            AddInt4(ElementBits(checked, index));
            break;
        case H_ARRAY:
        case H_INTARR: {
            const bool bytes = checked.GetHartType() == H_ARRAY;
            const std::int32_t count = checked.ActualCount();
            // An array has to be full. A partly filled one raises an error and is not padded,
            // because the bytes after it would otherwise stand at the wrong place.
            if (count != checked.MaxCount()) {
                CKvHartException error(10001);
                error.Format(
                    "%s Variable %s contains the wrong number of values.\nExpected %d, but "
                    "contains %d",
                    bytes ? "H_ARRAY" : "H_INTARR", checked.Name(), checked.MaxCount(), count);
                kv::hartcmds::RaiseLogged(error);
            }
            // The whole array is checked for room first, so no part of it is written when it does
            // not fit.
            EnsureRqstRoom(bytes ? count : 2 * count);
            for (std::int32_t i = 0; i < count; ++i) {
                const std::uint32_t value = ElementBits(checked, i);
                if (bytes) {
                    AddChar(static_cast<std::uint8_t>(value));
                } else {
                    AddInt2(static_cast<std::uint16_t>(value));
                }
            }
            break;
        }
        case H_ASCII:
            if (checked.IsNotCompressAscii()) {
                const std::int32_t count = checked.ActualCount();
                // Stored text is UTF-8. A two-byte character with a count of 2 turns into one
                // Latin-1 byte, and the resize below adds a zero to keep the length at 2.
                std::string bytes = kv::hartcmds::Utf8ToLatin1(RawText(checked, count));
                // A character that took several UTF-8 bytes takes one here: the count stays.
                bytes.resize(static_cast<std::size_t>(std::max(count, 0)), '\0');
                AddArray(static_cast<std::int32_t>(bytes.size()),
                         reinterpret_cast<const std::uint8_t*>(bytes.data()));
            } else {
                const std::string text = RawText(checked, checked.MaxCount());
                // The packed form covers MaxCount characters whatever the actual count is, so just
                // the text up to the first zero byte is handed over.
                AddAscii(checked.MaxCount(), text.substr(0, text.find('\0')));
            }
            break;
        default:
            break;
    }
}

void CHartDataFrameVariable::ReallyGetVariable(CKvHartVariable* variable, std::int32_t index) {
    auto& checked = Checked(variable);
    const std::int32_t type = checked.GetHartType();
    if (!IsWholeKind(type)) {
        checked.ValuePtrAt(index);  // the index check comes before the read
    }
    std::uint32_t bits = 0;
    switch (type) {
        case H_CHAR:
        case H_UCHAR: {
            std::uint8_t value = 0;
            GetChar(value);
            bits = value;
            break;
        }
        case H_INT:
        case H_UINT: {
            std::uint16_t value = 0;
            GetInt2(value);
            bits = value;
            break;
        }
        case H_INT3: {
            std::int32_t value = 0;
            GetInt3(value);
            // GetInt3 has already spread the sign, so a four-byte element receives the right
            // negative number.
            bits = static_cast<std::uint32_t>(value);
            break;
        }
        case H_UINT3:
            GetUInt3(bits);
            break;
        case H_FLOAT:
        case H_INT4:
        case H_UINT4:
            GetInt4(bits);
            break;
        case H_ARRAY:
        case H_INTARR: {
            const std::int32_t count = checked.MaxCount();
            // The values go into a temporary list first. They are stored after the end check has
            // passed, so a short response does not leave an array half old and half new.
            std::vector<std::uint16_t> values(static_cast<std::size_t>(std::max(count, 0)));
            for (auto& value : values) {
                std::uint8_t byte = 0;
                std::uint16_t word = 0;
                if (type == H_ARRAY) {
                    GetChar(byte);
                    value = byte;
                } else {
                    GetInt2(word);
                    value = word;
                }
            }
            CheckRspEnd();
            for (std::int32_t i = 0; i < count; ++i) {
                StoreElementBits(checked, i, values[static_cast<std::size_t>(i)]);
            }
            checked.SetActualCount(count);
            checked.SetInitialized(true);
            return;
        }
        case H_ASCII: {
            std::string text;
            if (checked.IsNotCompressAscii()) {
                std::vector<std::uint8_t> bytes(
                    static_cast<std::size_t>(std::max(checked.MaxCount(), 0)));
                // Reads the full MaxCount bytes even if the text ends sooner, so the position is
                // right for the next variable. The text is then cut at the first zero byte.
                GetArray(static_cast<std::int32_t>(bytes.size()), bytes.data());
                const std::string raw(bytes.begin(), bytes.end());
                text = kv::hartcmds::Latin1ToUtf8(raw.substr(0, raw.find('\0')));
            } else {
                GetAscii(checked.MaxCount(), text);
            }
            CheckRspEnd();
            checked.Update(text.c_str());
            return;
        }
        default:
            // A type not listed uses up no bytes and changes nothing.
            CheckRspEnd();
            return;
    }
    // A short response leaves the element as it was.
    CheckRspEnd();
    // The bits are cut to the element's storage size, which may differ from the number of bytes
    // read.
    StoreElementBits(checked, index, bits);
}

void CHartDataFrameVariable::ReallyAddVariableLittleEndian(CKvHartVariable* variable,
                                                           std::int32_t index) {
    auto& checked = Checked(variable);
    const std::uint32_t bits = ElementBits(checked, index);
    // The byte count comes from the type and not from the storage size, so a three-byte number
    // kept in four bytes is sent as three.
    const std::int32_t n = CKvHartVariable::GetNumBytesForType(checked.GetHartType());
    EnsureRqstRoom(n);
    for (std::int32_t i = 0; i < n; ++i) {
        // The lowest byte goes first: 0x1234 in two bytes is sent as 34 12.
        AddChar(static_cast<std::uint8_t>(bits >> (8 * i)));
    }
}

void CHartDataFrameVariable::ReallyGetVariableLittleEndian(CKvHartVariable* variable,
                                                           std::int32_t index) {
    auto& checked = Checked(variable);
    // As in ReallyGetVariable, a wrong index is refused before any byte is used up.
    checked.ValuePtrAt(index);
    const std::int32_t type = checked.GetHartType();
    const std::int32_t n = CKvHartVariable::GetNumBytesForType(type);
    std::uint32_t bits = 0;
    for (std::int32_t i = 0; i < n; ++i) {
        bits |= static_cast<std::uint32_t>(NextRspByte()) << (8 * i);
    }
    // Spreads the sign in the same way as GetInt3, which is not called here because it expects the
    // high byte first. FE FF FF gives 0xFFFFFE and then -2.
    if (type == H_INT3 && (bits & 0x800000u) != 0) {
        bits |= 0xFF000000u;
    }
    CheckRspEnd();
    StoreElementBits(checked, index, bits);
}

int CHartDataFrameVariable::AddAscii(std::int32_t n, const std::string& text) {
    return AddPackedAscii(n, text);
}

// ---- bit maps

void CHartDataFrameVariable::AddBitMap(CKvHartVariable* variable) {
    CGibletsAndBits bits(Checked(variable));
    while (bits.HasMoreBits()) {
        // A mask at its first position means a new byte begins. It is checked for room and cleared
        // once, before its first bit, so that bits which no map fills go out as zero.
        if (m_BitMask == kFirstBitMask) {
            EnsureRqstRoom(1);
            m_RqstBuf[m_RqstLen] = 0;
        }
        if (bits.GetNextBit() != 0) {
            m_RqstBuf[m_RqstLen] |= m_BitMask;
        } else {
            m_RqstBuf[m_RqstLen] &= static_cast<std::uint8_t>(~m_BitMask);
        }
        m_BitMask >>= 1;
        // The mask has run out on the right, so the byte is full. Until then m_RqstLen stays on
        // the open byte, and the next bit map continues in it.
        if (m_BitMask == 0) {
            m_BitMask = kFirstBitMask;
            ++m_RqstLen;
        }
    }
}

void CHartDataFrameVariable::GetBitMap(CKvHartVariable* variable) {
    auto& checked = Checked(variable);
    CGibletsAndBits bits(static_cast<std::int32_t>(checked.GetNumberOfBits()));
    std::int32_t consumed = m_RspIndex;
    while (bits.HasMoreBits()) {
        const std::int32_t at = m_RspIndex;
        // Past the end the bits are taken as zero, and the lack of data is reported after the
        // loop.
        const std::uint8_t byte = at >= 0 && at < m_RspLen ? m_RspBuf[at] : 0;
        bits.PutBit((byte & m_BitMask) != 0);
        // Counts the byte in use even if it is still open, which m_RspIndex does not. With a
        // length of 5, a map that begins at index 4 and stays within that byte gives 5 and passes.
        // One that runs on into index 5 gives 6 and raises the error.
        consumed = at + 1;
        m_BitMask >>= 1;
        if (m_BitMask == 0) {
            m_BitMask = kFirstBitMask;
            ++m_RspIndex;
        }
    }
    // The test comes before the value is stored, so a short response leaves the variable as it
    // was. By then the mask and position have already moved.
    if (consumed > m_RspLen) {
        RaiseNotEnoughData(consumed);
    }
    KvVariant value(static_cast<std::int32_t>(bits.GetValue()));
    checked.SetVariantValue(&value, 1);
}

// ---- frames, positions and log text

void CHartDataFrameVariable::AddDataFrame(const CHartDataFrame& other) {
    CloseRqstBitMapByte();
    // The other frame has to be closed with CreateSafeReqDataArray first, because that sets its
    // count. The count includes byte 0, so a count of 4 adds three bytes and a count below 2 means
    // there is nothing to add.
    if (other.GetRqstCount() >= 2) {
        AddArray(other.GetRqstCount() - 1, other.GetRqstData());
    }
}

std::int32_t CHartDataFrameVariable::SetRspIndex(std::int32_t index) {
    if (index < 0) {
        throw CKvHartRspOvrException();
    }
    const std::int32_t previous = m_RspIndex;
    // A position beyond the end is accepted here and shows up at the next GetVariable. The bit
    // mask is not reset.
    m_RspIndex = index;
    return previous;
}

std::string CHartDataFrameVariable::RqstAsString() const {
    // A count of 1 is the count byte alone, and 0 means the request has not been closed yet.
    if (m_RqstCount < 2) {
        return "None";
    }
    return ListBytes(m_RqstCount, m_RqstBuf);
}

std::string CHartDataFrameVariable::RspAsString() const {
    return ListBytes(m_RspLen, m_RspBuf);
}

void CHartDataFrameVariable::CheckRspEnd() const {
    // An index equal to the length means the data was used up exactly, which is no error. It goes
    // beyond because the readers keep counting past the end.
    if (m_RspIndex > m_RspLen) {
        RaiseNotEnoughData(m_RspIndex);
    }
}

// position is the place reading had reached, which the message sets against the length of the
// response.
void CHartDataFrameVariable::RaiseNotEnoughData(std::int32_t position) const {
    CKvHartException error(10004);
    error.Format(
        "The response data packet does not contain enough data.\nExpected>%d, Actual == %d",
        position, m_RspLen);
    kv::hartcmds::RaiseLogged(error);
}
