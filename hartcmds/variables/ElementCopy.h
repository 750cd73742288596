#pragma once
// One element of a variable copied into an element of another, as the array kinds distribute
// and gather their members. Private to the variables folder.

#include <cstdint>

class CKvVariable;

namespace kv::hartcmds {

// Element sourceIndex of source becomes element targetIndex of target (which is marked
// initialized). Storages of one element size copy the bytes; others convert the value through
// a VARIANT, so no copy reads or writes beyond either element. An index outside its variable
// throws CKvHartRspOvrException and changes nothing.
void CopyElement(const CKvVariable& source, std::int32_t sourceIndex, CKvVariable& target,
                 std::int32_t targetIndex);

}  // namespace kv::hartcmds
