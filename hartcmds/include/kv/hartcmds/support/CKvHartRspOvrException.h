#pragma once
// An index or read position beyond the elements of a value or the end of a response. Always code
// 0 and an empty message; deliberately not a CKvHartException, so handlers of HART errors let it
// pass.

#include "kv/hartcmds/support/CKvDbException.h"

class CKvHartRspOvrException : public CKvDbException {
public:
    CKvHartRspOvrException();
    ~CKvHartRspOvrException() override;
};
