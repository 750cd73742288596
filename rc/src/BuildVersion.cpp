/*
 * Returns KV_BUILD_VERSION, which BuildVersionTest expects as three numbers joined by dots.
 */
#include "kv/rc/BuildVersion.h"

namespace kv::rc {

const char* BuildVersion() {
    return KV_BUILD_VERSION;
}

}  // namespace kv::rc
