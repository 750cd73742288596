#pragma once
// What the server needs of an outside HART communication server: a provider library creates
// its objects by class id, the server opens a connection to a device by its tag, sends each
// request as a byte array and takes the reply byte array back.
//
// The provider is the shared library "lib<name>.so" in the program folder
// (KvHartServerProvider by default). It exports, with C linkage, the function named
// kHartServerProviderEntry of type HartServerCreateFunction.
//
// Contract: objects are reference counted; an out-pointer receives one reference that the
// server releases. Negative HRESULTs are failures. Methods do not throw. The server calls them
// one at a time, from its IO thread or while that thread is parked for a mode change.

#include <cstdint>
#include <string>

#include "kv/platform/HResult.h"
#include "kv/platform/KvComPtr.h"

class KvVariant;

namespace kv::hartio {

inline constexpr char kHartServerProviderEntry[] = "KvHartServerCreateInstance";
inline constexpr char kHartServerDefaultProvider[] = "KvHartServerProvider";

// The three objects the server creates, by class id and interface id.
inline constexpr char kHartServerCommClass[] = "{9AF50C9C-D462-11D2-97A4-0000A001344B}";
inline constexpr char kHartServerCommInterface[] = "{9AF50C9B-D462-11D2-97A4-0000A001344B}";
inline constexpr char kHartServerCheckerClass[] = "{AE4CA417-50DF-11D3-BAD6-0090275D5324}";
inline constexpr char kHartServerCheckerInterface[] = "{AE4CA416-50DF-11D3-BAD6-0090275D5324}";
inline constexpr char kHartServerThirdClass[] = "{61C909DA-E21B-4739-943E-7130CBEB6DD1}";
inline constexpr char kHartServerThirdInterface[] = "{54A64DFD-DF04-4063-9EBD-5D0DAA664062}";

// Made for kHartServerCommInterface.
class HartServerComm : public KvUnknown {
public:
    // A connection to the device with this tag; the server passes an empty text and 0 as the
    // other arguments.
    virtual HRESULT Open(const std::string& text, const std::string& deviceTag, std::int32_t flags,
                         std::uint32_t* connection) = 0;
    virtual HRESULT Close(std::uint32_t connection) = 0;
    // The request (VT_ARRAY | VT_UI1: command, byte count, data) and its reply, same kind.
    virtual HRESULT Send(std::uint32_t connection, const KvVariant& request, KvVariant* reply,
                         KvVariant* further) = 0;
};

// Made for kHartServerCheckerInterface.
class HartServerReplyCheck : public KvUnknown {
public:
    virtual HRESULT Check(const KvVariant& reply, std::uint8_t* first, std::uint8_t* second,
                          std::uint8_t* third, std::uint8_t* fourth) = 0;
};

// Creates the object of classId and hands it out as the interface interfaceId names (one of
// the three above; the third object is any KvUnknown): COM's creation contract, so the server
// converts *object to the interface type it asked for.
using HartServerCreateFunction = HRESULT (*)(const char* classId, const char* interfaceId,
                                             void** object);

}  // namespace kv::hartio
