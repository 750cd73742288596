#pragma once
// Browsing the OPC server's address space through IKVHartIO, to find the item name of a device
// for OPCSetDevice. The server must be started first (SetOPCMode, then OPCServerInitialized
// reads 1).
//
// A walk:
//   OpenOPCBrowser();                       // returns at once; the IO thread opens the browser
//   OPCBrowserInitialized(&open);           // poll until 1
//   OPCBrowseType(&organization);           // kOpcNamespaceHierarchical or kOpcNamespaceFlat
//   OPCBrowseItemID();                      // starts listing the branches at the position
//   OPCBrowseGetNextString(&fetched, &name) // one name a call; fetched 0 and "" at the end
//   OPCBrowseChangePos(kOpcBrowseDown, name) / (kOpcBrowseUp, "") / (kOpcBrowseTo, fullName)
//   OPCBrowsGetItemID(name, &itemId);       // the full item id of a name at the position
//
// Each of OPCBrowseType, OPCBrowseItemID, OPCBrowseGetNextString, OPCBrowseChangePos and
// OPCBrowsGetItemID hands its request to the IO thread and waits up to kOpcBrowseWaitMs:
// S_OK when it was done, S_FALSE when the wait ran out (the out-parameters are then untouched).
// Requests are not queued: one program thread browses at a time. OPCBrowseSetFirstString does
// nothing. The names handed out are copies; nothing is owned by the caller beyond them.
// CloseOPCMode releases the browser with the rest of the OPC connection.

#include <cstdint>

namespace kv::hartio {

// How long a browse request waits for the IO thread.
inline constexpr std::uint32_t kOpcBrowseWaitMs = 2000;

// Organisation of the address space (OPCBrowseType).
inline constexpr std::int32_t kOpcNamespaceHierarchical = 1;
inline constexpr std::int32_t kOpcNamespaceFlat = 2;

// Directions of OPCBrowseChangePos.
inline constexpr std::int32_t kOpcBrowseUp = 1;
inline constexpr std::int32_t kOpcBrowseDown = 2;
inline constexpr std::int32_t kOpcBrowseTo = 3;

}  // namespace kv::hartio
