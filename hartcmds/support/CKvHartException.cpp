/*
 * Hands the caller's error code to CKvDbException and formats no message.
 */
#include "kv/hartcmds/support/CKvHartException.h"

CKvHartException::CKvHartException(int code) : CKvDbException(code) {}

CKvHartException::~CKvHartException() = default;
