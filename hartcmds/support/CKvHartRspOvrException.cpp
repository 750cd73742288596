/*
 * Constructs its CKvDbException base with error code 0 and no message.
 */
#include "kv/hartcmds/support/CKvHartRspOvrException.h"

CKvHartRspOvrException::CKvHartRspOvrException() : CKvDbException(0) {}

CKvHartRspOvrException::~CKvHartRspOvrException() = default;
