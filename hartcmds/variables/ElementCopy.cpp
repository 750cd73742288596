/*
 * Copies one element between two variables, either as raw bytes or through a variant that converts
 * it. The element sizes alone choose the path, not the value types.
 */
#include "variables/ElementCopy.h"

#include "kv/hartcmds/values/CVarValue.h"
#include "kv/hartcmds/variables/CKvVariable.h"
#include "kv/platform/KvVariant.h"

namespace kv::hartcmds {

void CopyElement(const CKvVariable& source, std::int32_t sourceIndex, CKvVariable& target,
                 std::int32_t targetIndex) {
    // Both checks first, so a refused copy changes nothing.
    source.ValuePtrAt(sourceIndex);
    target.ValuePtrAt(targetIndex);
    const CVarValue* from = source.GetVarValue();
    const CVarValue* to = target.GetVarValue();
    if (from == nullptr || to == nullptr) {
        return;
    }
    if (from->GetElementSize() == to->GetElementSize()) {
        alignas(8) unsigned char element[8] = {};
        // Keeps the byte copy within the buffer: two 4-byte elements pass through it, while equal
        // sizes above 8 bytes fall through to the variant.
        if (static_cast<std::size_t>(from->GetElementSize()) <= sizeof element) {
            source.GetValueAt(element, sourceIndex, 1);
            target.SetValueAt(element, targetIndex, 1);
            return;
        }
    }
    KvVariant value;
    source.GetVariantValueAt(&value, sourceIndex);
    target.SetVariantValueAt(&value, targetIndex);
}

}  // namespace kv::hartcmds
