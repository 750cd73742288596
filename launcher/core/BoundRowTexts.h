#pragma once
// Puts a listed row's tag and descriptor into the server-bound "Tag" and "Descriptor", which
// hold 8 and 16 characters: a longer text (a list file may carry up to 51) is cut, never written
// past the bound storage. One thread at a time, as the bound storage.

namespace kv::devframework {
struct MuxParameters;
}

namespace kv::launcher {

struct DeviceRow;

void CopyRowTextsToBound(const DeviceRow& row, kv::devframework::MuxParameters& bound);

}  // namespace kv::launcher
