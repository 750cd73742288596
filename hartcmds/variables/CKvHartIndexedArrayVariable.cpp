/*
 * Works like the plain array variable, but takes element k of each member instead of element 0,
 * where k is the current value of the map's VarArrayIndex variable. GetValue and SetValue check k
 * against each member before copying and throw when it does not fit.
 */
#include "kv/hartcmds/variables/CKvHartIndexedArrayVariable.h"

#include "definitions/DefinitionErrors.h"
#include "kv/hartcmds/support/CKvHartRspOvrException.h"
#include "kv/hartcmds/support/CKvLogging.h"
#include "variables/ElementCopy.h"
#include "variables/MapLookup.h"

namespace {

constexpr const char* kVarArrayIndex = "VarArrayIndex";

// k must name an element of member.
void CheckElement(const CKvVariable& member, std::int32_t k) {
    if (k < 0 || k >= member.MaxCount()) {
        throw CKvHartRspOvrException();
    }
}

}  // namespace

CKvHartIndexedArrayVariable::CKvHartIndexedArrayVariable(const char* name)
    : CKvHartArrayVariable(name) {}

CKvHartIndexedArrayVariable::~CKvHartIndexedArrayVariable() = default;

std::int32_t CKvHartIndexedArrayVariable::ArrayIndex() const {
    const auto& index = kv::hartcmds::FindInMapOf(*this, kVarArrayIndex);
    // No storage gives -1, and a value above 2147483647 turns negative in the cast; CheckElement
    // refuses both.
    return index.GetVarValue() != nullptr
               ? static_cast<std::int32_t>(static_cast<std::uint32_t>(index))
               : -1;
}

void CKvHartIndexedArrayVariable::GetValue(CKvVariable* target) {
    if (target == nullptr) {
        return;
    }
    kv::hartcmds::DefinitionLog().Log(kLogInfo3, "CKvHartIndexedArrayVariable::GetValue('%s')",
                                      target->Name());
    const auto members = Members();
    for (std::size_t i = 0; i < members.size(); ++i) {
        // Read again for each member, so if a copy writes to the index variable, the next member
        // uses the new index.
        const std::int32_t k = ArrayIndex();
        const auto index = static_cast<std::int32_t>(i);
        // A target with fewer elements than there are members fails here, after the earlier
        // elements were already copied.
        if (index >= target->MaxCount()) {
            throw CKvHartRspOvrException();
        }
        CheckElement(*members[i], k);
        kv::hartcmds::CopyElement(*members[i], k, *target, index);
        target->SetActualCount(index + 1);
    }
    target->SetInitialized(true);
    kv::hartcmds::DefinitionLog().Log(kLogInfo3, "%s = %s", target->Name(),
                                      target->AsString(nullptr).c_str());
}

void CKvHartIndexedArrayVariable::SetValue(const CKvVariable* source) {
    if (source == nullptr) {
        return;
    }
    const auto members = Members();
    for (std::size_t i = 0; i < members.size(); ++i) {
        const std::int32_t k = ArrayIndex();
        CheckElement(*members[i], k);
        kv::hartcmds::CopyElement(*source, static_cast<std::int32_t>(i), *members[i], k);
    }
}

std::int32_t CKvHartIndexedArrayVariable::StructMaxCount() const {
    const auto members = Members();
    return members.empty() ? 0 : members.front()->MaxCount();
}

// Does nothing: resizing a member to the struct array size would change the MaxCount that
// CheckElement tests the index against.
void CKvHartIndexedArrayVariable::ResizeVarValue(CKvHartVariable*) const {}
