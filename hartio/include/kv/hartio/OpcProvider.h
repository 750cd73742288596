#pragma once
// What the server needs of an asset-management OPC server that owns the HART network: a
// provider library implements these interfaces and the server loads it by name when OPC mode
// is selected. One group holds one item, the selected device; a HART request is written to
// that item as a byte array and the reply is read back from it. The browser walks the OPC
// server's address space so that a program can find its device's item name.
//
// The provider is the shared library "lib<name>.so" in the program folder (KvOpcProvider by
// default). It exports, with C linkage, the function named kOpcProviderEntry of type
// OpcGetClassObjectFunction.
//
// Contract for every interface below:
// - Objects are reference counted. An out-pointer receives one reference that the server
//   releases; the server never deletes an object itself.
// - Methods return an HRESULT: negative is a failure of the call. Per-item results of calls
//   that name an item come back in their own HRESULT out-parameter.
// - Methods do not throw. The server calls them one at a time, from its IO thread or while that
//   thread is parked for a mode change. Only AddRef and Release may also come from another
//   program thread (OPCRemoveDevice drops its references at once).

#include <cstdint>
#include <string>

#include "kv/platform/HResult.h"
#include "kv/platform/KvComPtr.h"
#include "kv/platform/KvVariant.h"

namespace kv::hartio {

// Name of the exported entry point of a provider library.
inline constexpr char kOpcProviderEntry[] = "KvOpcGetClassObject";
// Provider library used when nothing else is configured.
inline constexpr char kOpcDefaultProvider[] = "KvOpcProvider";
// The one OPC server the HART I/O server creates.
inline constexpr char kOpcServerProgId[] = "AMS.OPCServer.1";

// Read source: the OPC server's cache (the device is not asked again).
inline constexpr std::int32_t kOpcReadFromCache = 1;
// Browse filter: branches only.
inline constexpr std::int32_t kOpcBrowseBranches = 1;
// Browse filters: any data type, any access rights.
inline constexpr VARTYPE kOpcAnyDataType = VT_EMPTY;
inline constexpr std::uint32_t kOpcAnyAccessRights = 0;

struct OpcGroupDefinition {
    std::string name;
    bool active = false;
    std::uint32_t requestedUpdateRateMs = 0;
    std::uint32_t clientGroup = 0;
    bool hasTimeBias = false;  // no time bias: the OPC server's own
    std::int32_t timeBiasMinutes = 0;
    float percentDeadband = 0.0F;
    std::uint32_t localeId = 0;
};

struct OpcItemDefinition {
    std::string accessPath;
    std::string itemId;
    bool active = false;
    std::uint32_t clientItem = 0;
    VARTYPE requestedDataType = VT_EMPTY;
};

// Names of one browse position, one at a time.
class OpcEnumString : public KvUnknown {
public:
    // The next name: fetched 1 and S_OK, or fetched 0 and S_FALSE at the end.
    virtual HRESULT Next(std::string* name, std::uint32_t* fetched) = 0;
};

// The OPC server's address space.
class OpcBrowser : public KvUnknown {
public:
    // kOpcNamespaceHierarchical or kOpcNamespaceFlat (kv/hartio/OpcBrowse.h).
    virtual HRESULT QueryOrganization(std::int32_t* organization) = 0;
    virtual HRESULT BrowseOPCItemIDs(std::int32_t browseFilter, const std::string& filter,
                                     VARTYPE dataType, std::uint32_t accessRights,
                                     OpcEnumString** names) = 0;
    // direction: kOpcBrowseUp, kOpcBrowseDown or kOpcBrowseTo (kv/hartio/OpcBrowse.h).
    virtual HRESULT ChangeBrowsePosition(std::int32_t direction, const std::string& name) = 0;
    virtual HRESULT GetItemID(const std::string& name, std::string* itemId) = 0;
};

// Synchronous reads and writes of a group's items.
class OpcSyncIO : public KvUnknown {
public:
    virtual HRESULT Write(std::uint32_t serverItem, const KvVariant& value, HRESULT* itemError) = 0;
    virtual HRESULT Read(std::int32_t source, std::uint32_t serverItem, KvVariant* value,
                         HRESULT* itemError) = 0;
};

// A group's item management.
class OpcGroup : public KvUnknown {
public:
    virtual HRESULT AddItems(const OpcItemDefinition& item, std::uint32_t* serverItem,
                             HRESULT* itemError) = 0;
    virtual HRESULT RemoveItems(std::uint32_t serverItem, HRESULT* itemError) = 0;
    // The group's synchronous I/O.
    virtual HRESULT GetSyncIO(OpcSyncIO** syncIO) = 0;
};

class OpcServer : public KvUnknown {
public:
    virtual HRESULT AddGroup(const OpcGroupDefinition& group, std::uint32_t* serverGroup,
                             OpcGroup** itemMgt) = 0;
    virtual HRESULT RemoveGroup(std::uint32_t serverGroup, bool force) = 0;
    // The server's address-space browser.
    virtual HRESULT GetBrowser(OpcBrowser** browser) = 0;
};

class OpcClassFactory : public KvUnknown {
public:
    virtual HRESULT CreateServer(OpcServer** server) = 0;
};

// The provider's entry: the class factory of the OPC server progId, on computerName (an empty
// name is this computer).
using OpcGetClassObjectFunction = HRESULT (*)(const char* progId, const char* computerName,
                                              OpcClassFactory** factory);

}  // namespace kv::hartio
