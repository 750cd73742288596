#pragma once
// The library's exported log settings. Each acts on the library's own log writer (created on
// first use), not on the host program's: the library writes nothing until its host raises the
// trace level here.

#include "kv/hartcmds/support/CKvLogging.h"

extern "C" {
KvLogOutputType HartDllGetLogOutputType();
void HartDllSetLogOutputType(KvLogOutputType type);
KvTraceLevel HartDllGetTraceLevel();
void HartDllSetTraceLevel(KvTraceLevel level);
void HartDllSetStdoutLevel(KvTraceLevel level);
// Valid until the next change of the setting or the next call.
const char* HartDllGetFileName();
void HartDllSetFileName(const char* fileName);
const char* HartDllGetFolder();
void HartDllSetFolder(const char* folder);
}
