/*
 * Passes the caller's error code on to CKvDbException, without message text.
 */
#include "kv/hartcmds/support/CKvXmlException.h"

CKvXmlException::CKvXmlException(int code) : CKvDbException(code) {}

CKvXmlException::~CKvXmlException() = default;
