/*
 * Builds the list that ties parameter names to the launcher's variables and hands it to the HART
 * I/O server. Names come from an ordered list, the multiplexer record's followed by the launcher's
 * own, while addresses and sizes come from two field lists, the shared storage and
 * LauncherParameters. Joining them by name keeps the binding order independent of how the fields
 * are laid out.
 */
#include "core/LauncherParameters.h"

#include <iterator>
#include <span>

#include "connections/MuxParameters.h"

namespace kv::launcher {

namespace {

// The launcher's names after the multiplexer record, in the order the line set-up has always
// bound them, so a server log reads the same.
constexpr std::string_view kOwnBindingOrder[] = {"cMaxIOCards",
                                              "cMaxIOChannels",
                                              "cMaxSubDevices",
                                              "MinPreambles",
                                              "MaxDevVariables",
                                              "ConfigureChgCount",
                                              "ExtDevStatus",
                                              "uDetectedDevices",
                                              "cMaxDR",
                                              "uSubDeviceIndex",
                                              "cIOCard",
                                              "cChannel",
                                              "uManufID",
                                              "uExtDevType",
                                              "LongTag"};

// Takes the size from the member's own type, so changing a field's type changes the bound size
// with it. Message, for example, is bound with its 32 characters plus the closing zero.
template <class T>
BoundParameter Own(const char* name, T& member) {
    return {name, static_cast<void*>(&member), sizeof(T)};
}

// The order here does not set the binding order: uSubDeviceIndex stands before cMaxDR here and
// after it in kOwnBindingOrder. The fields from Preambles to DataArray are not in that list, so
// their place comes from the multiplexer record. A new field needs its line here and its name in
// one of the orders. The entries hold addresses inside `p`, so a copy of the record is not bound.
std::vector<BoundParameter> OwnFields(LauncherParameters& p) {
    return {
        Own("Preambles", p.Preambles),
        Own("CmdRev", p.CmdRev),
        Own("TXRev", p.TXRev),
        Own("SWRev", p.SWRev),
        Own("HWRev", p.HWRev),
        Own("Flags", p.Flags),
        Own("PUnits", p.PUnits),
        Own("PVar", p.PVar),
        Own("SUnits", p.SUnits),
        Own("SVar", p.SVar),
        Own("SignalUnits", p.SignalUnits),
        Own("Sig", p.Sig),
        Own("SigPercent", p.SigPercent),
        Own("Message", p.Message),
        Own("AssyNumber", p.AssyNumber),
        Own("BurstCmd", p.BurstCmd),
        Own("BurstMode", p.BurstMode),
        Own("EEPROMParam", p.EEPROMParam),
        Own("DevicePreambles", p.DevicePreambles),
        Own("DataArray", p.DataArray),
        Own("cMaxIOCards", p.cMaxIOCards),
        Own("cMaxIOChannels", p.cMaxIOChannels),
        Own("cMaxSubDevices", p.cMaxSubDevices),
        Own("MinPreambles", p.MinPreambles),
        Own("MaxDevVariables", p.MaxDevVariables),
        Own("ConfigureChgCount", p.ConfigureChgCount),
        Own("ExtDevStatus", p.ExtDevStatus),
        Own("uDetectedDevices", p.uDetectedDevices),
        Own("uSubDeviceIndex", p.uSubDeviceIndex),
        Own("cMaxDR", p.cMaxDR),
        Own("cIOCard", p.cIOCard),
        Own("cChannel", p.cChannel),
        Own("uManufID", p.uManufID),
        Own("uExtDevType", p.uExtDevType),
        Own("LongTag", p.LongTag),
    };
}

}  // namespace

std::vector<BoundParameter> LauncherBindings(LauncherParameters& own,
                                             kv::devframework::MuxParameters& shared) {
    const std::span<const std::string_view> record = kv::devframework::MuxRecordOrder();
    // Copied because the record's span is a read-only view and the launcher's names have to be
    // appended.
    std::vector<std::string_view> order(record.begin(), record.end());
    order.insert(order.end(), std::begin(kOwnBindingOrder), std::end(kOwnBindingOrder));
    const std::vector<BoundParameter> sharedFields =
        kv::devframework::MuxParameterFields(shared);
    const std::vector<BoundParameter> ownFields = OwnFields(own);
    // The shared fields go first, as a name found in both lists belongs to the multiplexer
    // storage.
    return kv::devframework::BindingsByName(order, {sharedFields, ownFields});
}

void BindLauncherParameters(IKVHartIO& server, LauncherParameters& own,
                            kv::devframework::MuxParameters& shared) {
    // The list is a temporary, but the addresses in it lead to `own` and `shared`, which the
    // caller must keep alive.
    kv::devframework::BindParameters(server, LauncherBindings(own, shared));
}

}  // namespace kv::launcher
