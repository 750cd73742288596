/*
 * Builds the list of Monitor menu items for a given state and marks those that cannot be used. The
 * fixed items come first, then the HART revision switch and the menu-bar item where they apply,
 * then the closing pair. A separate step works out the greyed ids from display code, access level
 * and connection, and the finished list is compared with them. Nothing is stored or sent, so the
 * same state gives the same menu.
 */
#include "monitor/Jvp2xrMonitorMenu.h"

#include <algorithm>
#include <initializer_list>

#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/rc/ProgramTexts.h"
#include "monitor/MonitorDisplay.h"

namespace kv::jvp2xr {

namespace {

// The comparison is strict: firmware 30202 does not get the item, 30203 does.
constexpr unsigned kFirmwareWithHartRevSwitch = 30202;
constexpr int kModemConnection = 0;
constexpr int kHart5CmdRev = 5;
constexpr int kFullAccess = 9;

// The items greyed in a display, apart from the access-level and menu-bar rules.
std::vector<int> GreyedByDisplay(const MonitorMenuState& s) {
    // The two limits differ: at access level 5 the strokes can be used in manual mode while saving
    // stays greyed, and at 0 both are greyed.
    const bool noAccess = s.accessLevel <= 0;
    const bool saveLocked = s.accessLevel < kFullAccess;
    std::vector<int> greyed;
    // An id may be added more than once; only its presence in the list counts.
    const auto add = [&greyed](std::initializer_list<int> ids) {
        greyed.insert(greyed.end(), ids);
    };
    const auto addIf = [&greyed](bool condition, std::initializer_list<int> ids) {
        if (condition) {
            greyed.insert(greyed.end(), ids);
        }
    };
    switch (s.displayMode) {
        case kDisplayNormal:
            add({kIdFullOpen, kIdFullClosed, kIdSetToFailPosition, kIdCancelTransfer,
                 kIdRestoreJvpData});
            addIf(noAccess, {kIdReset});
            addIf(saveLocked, {kIdSaveJvpData});
            break;
        case kDisplayManual:
            addIf(noAccess, {kIdFullOpen, kIdFullClosed, kIdSetToFailPosition, kIdReset});
            add({kIdCancelTransfer, kIdRestoreJvpData});
            addIf(saveLocked, {kIdSaveJvpData});
            break;
        case kDisplaySetup:
            addIf(noAccess, {kIdFullOpen, kIdFullClosed});
            add({kIdSetToFailPosition, kIdCancelTransfer, kIdReset});
            addIf(saveLocked, {kIdSaveJvpData, kIdRestoreJvpData});
            // Write protection greys Restore only in the page's pop-up, whatever the access level.
            addIf(!s.menuBar && s.writeProtect, {kIdRestoreJvpData});
            break;
        // Cancel Transfer is left out of the list, because it is the way to end this state.
        case kDisplayTransfer:
            add({kIdFullOpen, kIdFullClosed, kIdSetToFailPosition, kIdReset, kIdSaveJvpData,
                 kIdRestoreJvpData, kIdBackupNvm, kIdChangeHartRev});
            addIf(s.menuBar, {kIdUpdateConfiguredData});
            break;
        // Takes the codes without a case of their own, such as lost communication. Strokes and
        // data transfer are greyed; Reset stays open to users with access.
        default:
            add({kIdFullOpen, kIdFullClosed, kIdSetToFailPosition, kIdCancelTransfer,
                 kIdSaveJvpData, kIdRestoreJvpData});
            addIf(noAccess, {kIdReset});
            addIf(s.menuBar, {kIdUpdateConfiguredData});
            break;
    }
    // These two rules come after the switch because they hold in every display.
    addIf(s.trendDetached, {kIdDetachTrend});
    addIf(s.offline, {kIdBackupNvm, kIdChangeHartRev});
    return greyed;
}

std::string Symbol(const char* name) {
    return std::string(kv::rc::ProgramText(name));
}

}  // namespace

// The empty entries are separators. Each optional block brings its own separator along, so leaving
// one out does not put two in a row.
std::vector<MonitorMenuItem> MonitorMenuItems(const MonitorMenuState& s) {
    std::vector<MonitorMenuItem> items{
        {kIdFullOpen, Symbol("sCL5_15")},
        {kIdFullClosed, Symbol("sCL5_16")},
        {kIdSetToFailPosition, Symbol("sCL5_16a")},
        {},
        {kIdCancelTransfer, Symbol("sCL5_32")},
        {kIdReset, Symbol("sCL5_33")},
        {},
        {kIdReportSetup, Symbol("sCL5_34")},
        {kIdReport, Symbol("sCL5_35")},
        {},
        {kIdSaveJvpData, Symbol("sCL5_27")},
        {kIdRestoreJvpData, Symbol("sCL5_27b")},
        {},
        {kIdBackupNvm, "Backup NVM..."},
        {},
    };
    if (s.firmwareNumber > kFirmwareWithHartRevSwitch && s.connectionState == kModemConnection) {
        // Names the revision to change to: "CmdRev" 5 offers 6, and 6 offers 5, the same split
        // that OnChangeHARTRev makes.
        const int next = s.cmdRev <= kHart5CmdRev ? 6 : 5;
        items.push_back({kIdChangeHartRev, kv::hartcmds::StringPrintf("Change HART Rev to %d", next)});
        items.push_back({});
    }
    if (s.menuBar) {
        items.push_back({kIdUpdateConfiguredData, Symbol("sMenu_1")});
        items.push_back({});
    }
    items.push_back({kIdDetachTrend, Symbol("sCL5_28")});
    items.push_back({kIdHelp, Symbol("sCL5_23")});
    const std::vector<int> greyed = GreyedByDisplay(s);
    for (MonitorMenuItem& item : items) {
        // Separators share one id and are passed over, so they are never looked up among the
        // greyed ids.
        if (item.id != kMenuSeparator &&
            std::find(greyed.begin(), greyed.end(), item.id) != greyed.end()) {
            item.enabled = false;
        }
    }
    return items;
}

}  // namespace kv::jvp2xr
