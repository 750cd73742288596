#pragma once
// Loading of the PRM host's plug-in library and its thirteen entry points. A library loaded once
// stays loaded for the life of the process (its entry points are shared by every server object),
// so the table a load returns is never freed. Thread-safe.

#include <string_view>

#include "kv/platform/HResult.h"
#include "prm/PrmZApi.h"

namespace kv::hartio {

// The library cannot be loaded / lacks an entry point (the COM codes callers know).
constexpr HRESULT CO_E_DLLNOTFOUND = static_cast<HRESULT>(0x800401F8u);
constexpr HRESULT CO_E_ERRORINDLL = static_cast<HRESULT>(0x800401F9u);

// The library name that stands for the host's "prmZ.dll": "libprmZ.so" in the program folder.
constexpr std::string_view kPrmLibraryName = "prmZ";

struct PrmEntryPoints {
    PfnPrmZSVHartOpenInterface hartOpenInterface = nullptr;
    PfnPrmZSVHartCloseInterface hartCloseInterface = nullptr;
    void* hartSndCmd = nullptr;  // looked up for completeness, never called
    void* hartGetRsp = nullptr;  // looked up for completeness, never called
    PfnPrmZSVHartSndRcvCmd hartSndRcvCmd = nullptr;
    PfnPrmZSVHartFreeRsp hartFreeRsp = nullptr;
    PfnPrmZGetErrInfo getErrInfo = nullptr;
    PfnPrmZInitialize initialize = nullptr;
    PfnPrmZOpenServerInterface openServerInterface = nullptr;
    PfnPrmZSVCloseInterface closeInterface = nullptr;
    void* openDevicePathInterface = nullptr;  // never called
    void* openDeviceInterface = nullptr;      // never called
    void* dbGetDeviceList = nullptr;          // never called
};

// Loads the library `nameOrPath` stands for (see kv::platform::DynamicLibrary::LibraryPath) and
// looks up every entry point in the host's order. S_OK with *entryPoints set; CO_E_DLLNOTFOUND
// or CO_E_ERRORINDLL with *entryPoints untouched (the reason goes to the debug output).
[[nodiscard]] HRESULT LoadPrmPlugInLibrary(std::string_view nameOrPath,
                                           const PrmEntryPoints** entryPoints);

}  // namespace kv::hartio
