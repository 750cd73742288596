#pragma once
// The raise of a library error: the formatted message goes to the log at ERROR, then the
// exception is thrown by value. Callers format the message first:
//   CKvHartException error(10003);
//   error.Format("Could not find variable %s", name.c_str());
//   kv::hartcmds::RaiseLogged(error);

#include "kv/hartcmds/support/CKvDbException.h"

namespace kv::hartcmds {

void LogRaisedError(const CKvDbException& error);

template <class Exception>
[[noreturn]] void RaiseLogged(const Exception& error) {
    LogRaisedError(error);
    throw error;
}

}  // namespace kv::hartcmds
