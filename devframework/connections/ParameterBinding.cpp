/*
 * Builds a list of variables in a required name order and binds such a list to the server.
 * BindingsByName resolves the complete order before it returns, so a missing variable is found
 * before BindParameters has made any server call with that list.
 */
#include "connections/ParameterBinding.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

#include "kv/hartio/IKVHartIO.h"
#include "kv/platform/KvComError.h"

namespace kv::devframework {

namespace {

// The position in this list is the binding order. "PollingAddress" stands at places 1 and 44, and
// both resolve to the same variable. Names such as "Preambles" and "CmdRev" are not in the
// multiplexer storage, so the program has to pass a further source that holds them.
constexpr std::array<std::string_view, 54> kMuxRecordOrder{
    "PollingAddress", "Dummy",          "MfgID",           "DeviceType",
    "Preambles",      "CmdRev",         "TXRev",           "SWRev",
    "HWRev",          "Flags",          "DeviceID",        "PUnits",
    "PVar",           "SUnits",         "SVar",            "SignalUnits",
    "Sig",            "SigPercent",     "Tag",             "Message",
    "Descriptor",     "Date",           "AssyNumber",      "BurstCmd",
    "BurstMode",      "MaxDelayedResponses", "SubNodesInstalled", "LoopsPerSubnode",
    "InstrPerLoop",   "ScanOption",     "MasterMode",      "RetryCount",
    "PreambleCount",  "ScanOperation",  "ScanCmd",         "SearchMethod",
    "ScanAgeTime",    "EEPROMParam",    "SubNode",         "Loop",
    "LoopStatus",     "NumberInstr",    "InstrStatus",     "PollingAddress",
    "DevicePreambles", "DataArray",     "Index",           "ChannelNum",
    "NumDevInList",   "NumDevScanned",  "Spare",           "BusyRetryCount",
    "MuxProtocol",    "Packet"};

}  // namespace

std::vector<BoundParameter> BindingsByName(
    std::span<const std::string_view> order,
    std::initializer_list<std::span<const BoundParameter>> sources) {
    std::vector<BoundParameter> bindings;
    bindings.reserve(order.size());
    for (const std::string_view name : order) {
        const BoundParameter* found = nullptr;
        // The sources are searched in the order given and the break ends the search at the first
        // hit, so an earlier source hides a variable of the same name in a later one.
        for (const std::span<const BoundParameter> source : sources) {
            const auto it = std::find_if(source.begin(), source.end(),
                                         [&](const BoundParameter& p) { return name == p.name; });
            if (it != source.end()) {
                found = &*it;
                break;
            }
        }
        if (found == nullptr) {
            throw std::logic_error("no variable for parameter " + std::string(name));
        }
        bindings.push_back(*found);
    }
    return bindings;
}

void BindParameters(IKVHartIO& server, std::span<const BoundParameter> bindings) {
    for (const BoundParameter& binding : bindings) {
        // The first failure ends the loop, and the parameters before it stay bound. The name must
        // not be null, since the error text is built from it for each binding, failed or not.
        KvThrowIfFailed(server.SetParamAddress(binding.name, binding.address, binding.size),
                        std::string("binding parameter ") + binding.name);
    }
}

std::span<const std::string_view> MuxRecordOrder() {
    return kMuxRecordOrder;
}

}  // namespace kv::devframework
