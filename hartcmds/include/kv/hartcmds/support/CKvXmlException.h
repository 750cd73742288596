#pragma once
// An error in a device-definition file. The loader records the innermost file being read when
// the exception first passes through it.

#include <string>

#include "kv/hartcmds/support/CKvDbException.h"

class CKvXmlException : public CKvDbException {
public:
    CKvXmlException() = default;
    explicit CKvXmlException(int code);
    ~CKvXmlException() override;

    const std::string& GetFileName() const { return m_file; }
    void SetFileName(const std::string& file) { m_file = file; }

private:
    std::string m_file;
};
