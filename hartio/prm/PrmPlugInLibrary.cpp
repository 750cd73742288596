/*
 * Loads a plug-in library at most once per resolved path and hands out a pointer to its table of
 * entry points. The table is filled completely before the library enters the process-wide map, so
 * a library lacking one symbol is never shared. One mutex covers lookup, load and insertion
 * together.
 */
#include "prm/PrmPlugInLibrary.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "kv/platform/DebugOutput.h"
#include "kv/platform/DynamicLibrary.h"

namespace kv::hartio {

namespace {

struct LoadedPlugIn {
    kv::platform::DynamicLibrary library;
    PrmEntryPoints entryPoints;
};

std::mutex g_loadMutex;  // guards Loaded()

// Keyed by the library's absolute path; entries are never removed.
std::map<std::string, std::unique_ptr<LoadedPlugIn>>& Loaded() {
    static std::map<std::string, std::unique_ptr<LoadedPlugIn>> loaded;
    return loaded;
}

// The type of the target field selects the type the symbol is read as, so a wrong field type in
// PrmEntryPoints gives a wrong call signature without any error here.
template <class T>
bool Take(kv::platform::DynamicLibrary& library, const char* name, T& target) {
    target = library.Symbol<T>(name);
    if (target == nullptr) {
        kv::platform::DebugOutput("KvHartComm: " + library.Path().string() + " lacks " + name +
                                  ": " + library.ErrorText());
        return false;
    }
    return true;
}

// The host's order: the first one missing decides.
bool TakeAll(kv::platform::DynamicLibrary& library, PrmEntryPoints& e) {
    return Take(library, "prmZSVHartOpenInterface", e.hartOpenInterface) &&
           Take(library, "prmZSVHartCloseInterface", e.hartCloseInterface) &&
           Take(library, "prmZSVHartSndCmd", e.hartSndCmd) &&
           Take(library, "prmZSVHartGetRsp", e.hartGetRsp) &&
           Take(library, "prmZSVHartSndRcvCmd", e.hartSndRcvCmd) &&
           Take(library, "prmZSVHartFreeRsp", e.hartFreeRsp) &&
           Take(library, "prmZGetErrInfo", e.getErrInfo) &&
           Take(library, "prmZInitialize", e.initialize) &&
           Take(library, "prmZOpenServerInterface", e.openServerInterface) &&
           Take(library, "prmZSVCloseInterface", e.closeInterface) &&
           Take(library, "prmZSVOpenDevicePathInterface", e.openDevicePathInterface) &&
           Take(library, "prmZSVOpenDeviceInterface", e.openDeviceInterface) &&
           Take(library, "prmZDBGetDeviceList", e.dbGetDeviceList);
}

}  // namespace

HRESULT LoadPrmPlugInLibrary(std::string_view nameOrPath, const PrmEntryPoints** entryPoints) {
    if (!entryPoints) {
        return E_POINTER;
    }
    // The resolved path is the key, so different names that resolve to the same path share one
    // load.
    const std::string path = kv::platform::DynamicLibrary::LibraryPath(nameOrPath).string();
    std::lock_guard guard(g_loadMutex);
    auto& loaded = Loaded();
    if (const auto found = loaded.find(path); found != loaded.end()) {
        *entryPoints = &found->second->entryPoints;
        return S_OK;
    }
    // Held by unique_ptr, the table keeps its address when ownership moves into the map; that is
    // why the pointer can be handed out before the insertion. A failed attempt leaves no map
    // entry, so the next call tries again.
    auto plugIn = std::make_unique<LoadedPlugIn>();
    if (!plugIn->library.Load(path)) {
        kv::platform::DebugOutput("KvHartComm: PRM plug-in " + path +
                                  " not loaded: " + plugIn->library.ErrorText());
        return CO_E_DLLNOTFOUND;
    }
    if (!TakeAll(plugIn->library, plugIn->entryPoints)) {
        return CO_E_ERRORINDLL;
    }
    *entryPoints = &plugIn->entryPoints;
    loaded.emplace(path, std::move(plugIn));
    return S_OK;
}

}  // namespace kv::hartio
