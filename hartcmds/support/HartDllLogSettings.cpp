/*
 * Plain functions that read and change the settings of this module's own CKvLogging, which is
 * created on demand. A null text is taken as empty. The getters for texts return a pointer into a
 * per-thread buffer, which stays valid until the same thread calls the same getter again or ends.
 */
#include "kv/hartcmds/support/HartDllLogSettings.h"

#include <string>

namespace {

CKvLogging& LibraryLog() {
    return *CKvLogging::Instance(true);
}

// Backing store of the texts handed out; the settings themselves may change meanwhile.
thread_local std::string t_fileName;
// Separate from t_fileName, so that a caller can hold both texts at once.
thread_local std::string t_folder;

}  // namespace

KvLogOutputType HartDllGetLogOutputType() {
    return static_cast<KvLogOutputType>(LibraryLog().GetLogOutputType());
}

void HartDllSetLogOutputType(KvLogOutputType type) {
    LibraryLog().SetOutputType(type);
}

KvTraceLevel HartDllGetTraceLevel() {
    return static_cast<KvTraceLevel>(LibraryLog().GetTraceLevel());
}

void HartDllSetTraceLevel(KvTraceLevel level) {
    LibraryLog().SetTraceLevel(level);
}

void HartDllSetStdoutLevel(KvTraceLevel level) {
    LibraryLog().SetStdoutLevel(level);
}

const char* HartDllGetFileName() {
    t_fileName = LibraryLog().GetFileName();
    return t_fileName.c_str();
}

void HartDllSetFileName(const char* fileName) {
    LibraryLog().SetFileName(fileName != nullptr ? fileName : "");
}

const char* HartDllGetFolder() {
    t_folder = LibraryLog().GetFolder();
    return t_folder.c_str();
}

void HartDllSetFolder(const char* folder) {
    LibraryLog().SetFolder(folder != nullptr ? folder : "");
}
