/*
 * Logs a raised error's message through a fixed "%s", so percent signs in it stay plain text.
 */
#include "kv/hartcmds/support/RaiseLogged.h"

#include "kv/hartcmds/support/CKvLogging.h"

namespace kv::hartcmds {

void LogRaisedError(const CKvDbException& error) {
    CKvLogging::Instance(true)->Log(kLogError, "%s", error.GetErrorMessage().c_str());
}

}  // namespace kv::hartcmds
