/*
 * Translates the wireless settings between the variables and a panel's entries. Edits reach the
 * adapter in two steps: ValidateEntries with store set puts them in the request variables, and
 * WriteToDevice sends what those hold. The network id is the only entry that is checked for being
 * acceptable.
 */
#include "configure/WirelessModel.h"

#include "configure/ConfigureValues.h"
#include "helpers/NumericEntry.h"
#include "startup/PallasCommon.h"
#include "status/PageValues.h"

namespace kv::pallas {

namespace {

constexpr char kNetworkId[] = "network_id";
constexpr char kJoinMode[] = "join_mode";
constexpr char kRadioPower[] = "radio_power_output1";
constexpr char kOtap[] = "dust_otap_setting";
constexpr std::uint8_t kHighPower = 10;
constexpr long long kHighestNetworkId = 0xFFFF;

// Selection 1 gives 10 and 0 gives 0. Show goes the other way and turns every byte other than 10
// into selection 0.
std::uint8_t RadioValue(int selection) {
    return selection != 0 ? kHighPower : 0;
}

}  // namespace

WirelessEntries WirelessModel::Show() {
    WirelessEntries e;
    e.networkId = std::to_string(ConfigInteger(kNetworkId));
    e.joinMode = ListSelection(PageByte(kJoinMode), static_cast<int>(std::size(kJoinModeTexts)));
    e.radioPower = PageByte(kRadioPower) == kHighPower ? 1 : 0;
    e.otap = ListSelection(PageByte(kOtap), static_cast<int>(std::size(kOtapTexts)));
    return e;
}

void WirelessModel::ReadFromDevice() {
    ReadSilently({{kExpanded, 772}, {kExpanded, 774}, {kExpanded, 798}, {159}});
}

bool WirelessModel::IsModified(const WirelessEntries& e) {
    const auto id = kv::devframework::ParseIntegerEntry(e.networkId);
    // A radio power other than 0 and 10 shows "    0 dBm" and differs from any choice.
    return !id || static_cast<std::uint32_t>(*id) != ConfigInteger(kNetworkId) ||
           ListValue(e.joinMode, kJoinMode) != PageByte(kJoinMode) ||
           RadioValue(e.radioPower) != PageByte(kRadioPower) ||
           ListValue(e.otap, kOtap) != PageByte(kOtap);
}

bool WirelessModel::ValidateEntries(const WirelessEntries& e, bool store) {
    // The id has to fit 16 bits: 65535 is accepted and 65536 is refused.
    const auto id = ExchangeInteger(e.networkId, 0, kHighestNetworkId);
    if (!id) {
        return false;
    }
    if (!store) {
        return true;
    }
    SetConfigNumber(kNetworkId, static_cast<double>(*id));
    SetConfigNumber(kJoinMode, ListValue(e.joinMode, kJoinMode));
    // No entry holds this value, so it is set here for the join mode write to carry: 3600 s x
    // 32000 is 115200000.
    SetConfigNumber("join_shed_time", kJoinShedTime);
    SetConfigNumber(kRadioPower, RadioValue(e.radioPower));
    SetConfigNumber(kOtap, ListValue(e.otap, kOtap));
    return true;
}

bool WirelessModel::WriteToDevice() {
    return WriteShowingFailure({{kExpanded, 773}, {kExpanded, 771}, {kExpanded, 797}, {160}});
}

}  // namespace kv::pallas
