/*
 * Presents an array of bytes whose members are bit fields laid over it. Bytes and members keep
 * separate copies of the value: SetValue stores the bytes and Distribute cuts them up into the
 * members, while GetValue first has Gather put the members back into the bytes. FieldOf places
 * each member relative to m_startBitNum. Single bits, fields off the byte grid and whole bytes
 * each go their own way, the last through a CHartDataFrameVariable, with the member's byte order.
 */
#include "kv/hartcmds/variables/CKvBitArrayVariable.h"

#include <vector>

#include "kv/hartcmds/commands/CHartDataFrameVariable.h"
#include "kv/hartcmds/support/CKvHartRspOvrException.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/hartcmds/values/CVarValue.h"
#include "kv/platform/KvVariant.h"

namespace {

constexpr std::int32_t kBitsPerByte = 8;

// A bit field's value, whatever the member's type.
void SetFieldValue(CKvHartVariable& member, std::uint32_t value) {
    KvVariant field(static_cast<std::int32_t>(value));
    member.SetVariantValue(&field, 1);
}

// Bits the member's storage holds.
std::int64_t StorageBits(const CKvHartVariable& member) {
    const CVarValue* storage = member.GetVarValue();
    return storage != nullptr
               ? std::int64_t{kBitsPerByte} * storage->GetElementSize() * member.MaxCount()
               : 0;
}

// Byte storages only, and no more bytes than the receiving side holds: a copy that would not
// fit is an error rather than a copy that silently does nothing.
void CheckBytesFit(const CVarValue* from, const CVarValue* to) {
    if (from == nullptr || to == nullptr || from->GetElementSize() != 1 ||
        to->GetElementSize() != 1 || from->GetCount() > to->GetCapacity()) {
        throw CKvHartRspOvrException();
    }
}

}  // namespace

CKvBitArrayVariable::CKvBitArrayVariable(const char* name, std::int32_t, std::int32_t count)
    : CKvHartStructVariable(name, count) {
    // MaxCount is used for the number of bytes here, so the struct array is held at one struct
    // however many bytes there are.
    SetMaxStructArraySize(1);
}

CKvBitArrayVariable::~CKvBitArrayVariable() = default;

// Goes to CKvHartVariable, past the struct class, so that the text is judged as a value of the
// bytes.
bool CKvBitArrayVariable::IsValueOutOfRange(const char* text) const {
    return CKvHartVariable::IsValueOutOfRange(text);
}

std::string CKvBitArrayVariable::AsString(const char* format) const {
    return CKvHartVariable::AsString(format);
}

std::int32_t CKvBitArrayVariable::GetHartTypeSize() const {
    return CKvHartVariable::GetHartTypeSize();
}

// The size is that of the bytes, not a sum over the members, which may overlap or leave gaps.
std::int32_t CKvBitArrayVariable::GetStructSize() const {
    return CKvHartVariable::GetHartTypeSize();
}

std::string CKvBitArrayVariable::GetHartTypeStr() const {
    // The bytes' own text: the struct's count text would give the struct-array size.
    std::string text = GetHartTypeFor(GetHartType());
    if (MaxCount() > 1) {
        text += kv::hartcmds::StringPrintf("[%d]", MaxCount());
    }
    const CVarValue* storage = GetVarValue();
    if (storage != nullptr && storage->IsHex()) {
        text += "(h)";
    } else if (storage != nullptr && storage->IsCharMode()) {
        text += "(c)";
    }
    return text;
}

CKvBitArrayVariable::Field CKvBitArrayVariable::FieldOf(const CKvHartVariable& member) const {
    // Worked out in 64 bits, so the sums cannot overflow. With m_startBitNum 8 and one byte, a
    // 4-bit member at bit 12 gives first 4 and just fits (4 + 4 = 8); at bit 13 it passes the end
    // and raises.
    const std::int64_t first = std::int64_t{member.GetBitNumber()} - m_startBitNum;
    const std::int64_t bits = member.GetNumberOfBits();
    if (first < 0 || first + bits > std::int64_t{kBitsPerByte} * MaxCount()) {
        throw CKvHartRspOvrException();
    }
    return {static_cast<std::int32_t>(first), static_cast<std::int32_t>(bits)};
}

// ---- storing the bytes

void CKvBitArrayVariable::SetValue(const CKvVariable* source) {
    if (source == nullptr) {
        return;
    }
    // Checked before anything is stored, so a source that does not fit leaves bytes and members as
    // they were.
    CheckBytesFit(source->GetVarValue(), GetVarValue());
    CKvHartStructVariable::SetValue(source);
    Distribute();
}

void CKvBitArrayVariable::SetBit(unsigned bit, unsigned char value) {
    // The caller counts in the members' numbering: with m_startBitNum 8, bit 10 is bit 2 of the
    // bytes.
    CKvHartVariable::SetBit(bit - static_cast<unsigned>(m_startBitNum), value);
    for (auto* member : Members()) {
        if (member->GetBitNumber() == bit) {
            SetFieldValue(*member, value);
            member->SetInitialized(true);
            member->SetActualCount(1);
        }
    }
}

void CKvBitArrayVariable::Distribute() {
    for (auto* member : Members()) {
        const Field field = FieldOf(*member);
        if (field.bits == 1) {
            SetFieldValue(*member, GetBit(static_cast<unsigned>(field.first)));
            member->SetActualCount(1);
        } else if (field.bits % kBitsPerByte != 0 || field.first % kBitsPerByte != 0) {
            // Bits above the field would otherwise keep an older value.
            SetFieldValue(*member, 0);
            // A 3-bit field at bit 4 fills the member's bits 0 to 2 from bits 4 to 6 of the bytes.
            for (std::int32_t b = 0; b < field.bits; ++b) {
                member->SetBit(static_cast<unsigned>(b),
                               GetBit(static_cast<unsigned>(field.first + b)));
            }
            member->SetActualCount(1);
        } else {
            std::vector<std::uint8_t> bytes(static_cast<std::size_t>(MaxCount()));
            GetValueAt(bytes.data(), 0, MaxCount());
            CHartDataFrameVariable frame;
            frame.SetRspData(MaxCount(), bytes.data());
            // The frame reads from this byte on: a 16-bit field at bit 8 starts at byte 1.
            frame.SetRspIndex(field.first / kBitsPerByte);
            if (member->IsLittleEndian()) {
                frame.ReallyGetVariableLittleEndian(member, 0);
            } else {
                frame.ReallyGetVariable(member, 0);
            }
            member->SetActualCount(1);
        }
        // Lets a later Gather include this member.
        member->SetInitialized(true);
    }
}

// ---- reading the bytes

void CKvBitArrayVariable::GetValue(CKvVariable* target) {
    if (target == nullptr) {
        return;
    }
    // Has to come first: the members may hold newer values than the bytes, and both the check and
    // the copy read the bytes.
    Gather();
    CheckBytesFit(GetVarValue(), target->GetVarValue());
    CKvHartStructVariable::GetValue(target);
}

void CKvBitArrayVariable::Gather() {
    for (auto* member : Members()) {
        // The bytes keep what they had in the place of a member that is not initialized. Where
        // members overlap, the later one wins.
        if (!member->IsInitialized()) {
            continue;
        }
        SetInitialized(true);
        const Field field = FieldOf(*member);
        if (field.bits == 1) {
            const bool set = static_cast<std::uint32_t>(*member) != 0;
            // Needs the base version: this class's own SetBit would subtract m_startBitNum a
            // second time and write back into the members.
            CKvHartVariable::SetBit(static_cast<unsigned>(field.first), set ? 1 : 0);
        } else if (field.bits % kBitsPerByte != 0 || field.first % kBitsPerByte != 0) {
            const std::int64_t held = StorageBits(*member);
            for (std::int32_t b = 0; b < field.bits; ++b) {
                // Bits beyond the member's storage come out as 0.
                const unsigned char bit = b < held ? member->GetBit(static_cast<unsigned>(b)) : 0;
                CKvHartVariable::SetBit(static_cast<unsigned>(field.first + b), bit);
            }
        } else {
            CHartDataFrameVariable frame;
            if (member->IsLittleEndian()) {
                frame.ReallyAddVariableLittleEndian(member, 0);
            } else {
                frame.ReallyAddVariable(member, 0);
            }
            // SetValueAt refuses bytes that would pass the end of the array.
            SetValueAt(frame.GetRqstData(), field.first / kBitsPerByte, frame.GetRqstLength());
        }
    }
    AutoFillToEnd();
}
