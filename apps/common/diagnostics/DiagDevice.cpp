/*
 * Fetches the whole variable through Bytes and checks the index against its size, so an empty
 * variable throws even for index 0.
 */
#include "diagnostics/DiagDevice.h"

#include "kv/hartcmds/support/CKvHartRspOvrException.h"

namespace kv::appkit {

std::uint8_t DiagByte(DiagDevice& device, const char* name, std::size_t index) {
    const std::vector<std::uint8_t> bytes = device.Bytes(name);
    if (index >= bytes.size()) {
        throw CKvHartRspOvrException();
    }
    return bytes[index];
}

}  // namespace kv::appkit
