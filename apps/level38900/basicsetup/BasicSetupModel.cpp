/*
 * Holds a setup page's entries as texts, numbers and list selections and moves them between the
 * page, the device variables and the device itself. ShowVariable loads entries from the variables,
 * StoreTagTexts puts changed ones back, and WriteChanges sends them. Change flags kept per entry
 * decide what is stored and sent. StoreTagTexts saves a copy of those flags that WriteChanges
 * works from, so storing has to come before writing. Recording SG values and setting zero or span
 * are sequences of their own that share the same checks and read the device back at the end.
 */
#include "basicsetup/BasicSetupModel.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "device/CHartDevice.h"
#include "kv/hartcmds/support/CKvHartException.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/hartcmds/variables/CKvHartVariableEnum.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "maintenance/DeviceValues.h"
#include "monitor/LevelValues.h"
#include "sheet/LevelSheet.h"
#include "ui/WaitCursor.h"

namespace kv::level38900 {
namespace {

// Indexed by SetupEntry, so the names must stand in the order of that enumeration. The range tests
// and the loops from one entry to another depend on the same order.
constexpr const char* kBsEntryVariables[kSetupEntryCount] = {
    "Tag",              "Descriptor",       "Message",          "Date",
    "AssyNumber",       "PollingAddress",   "SG_CalLevel",      "SG_SerLevel",
    "SG_SerInterfaceL", "SG_SerInterfaceH", "SG_CalInterfaceL", "SG_CalInterfaceH",
    "Output Current LRV", "Output Current URV", "confServiceFlag", "confMountingFlag",
    "confDirectionFlag", "UI Language",
};

constexpr std::size_t kBsDescriptorWidth = 16;
constexpr std::size_t kBsMessageWidth = 32;
constexpr double kBsMinSgDifference = 0.05;
constexpr double kBsMinSignalSpan = 5.0;
constexpr double kBsTolerance = 0.0001;
constexpr float kBsMinLrv = 3.8F;
constexpr float kBsMaxUrv = 20.5F;

// Commands and sub-commands of the restore's write, in its order.
constexpr std::pair<int, int> kBsRestoreWrites[] = {
    {19, -1},   {17, -1},   {6, -1},    {18, -1},   {171, 157}, {171, 242},
    {171, 155}, {171, 158}, {171, 1},   {150, 20},  {150, 21},
};

// The difference passes at its bound or within the tolerance below it.
bool BsAtLeast(double difference, double bound) {
    // In single precision 1.05 minus 1.0 comes out a little under 0.05, and the tolerance lets it
    // pass. A difference of 0.0498 is 0.0002 short of the bound and fails.
    return difference >= bound || std::fabs(difference - bound) <= kBsTolerance;
}

// A missing variable gives an empty text, so callers need no null check of their own.
std::string BsVariableText(const char* name) {
    const CKvHartVariable* variable = kv::pallas::DeviceValue(name);
    return variable != nullptr ? variable->AsString(nullptr) : std::string();
}

int BsBox(std::string_view text, unsigned type) { return LevelMessageBox(std::string(text), type); }

}  // namespace

const char* SetupEntryVariable(SetupEntry entry) {
    // There is no bounds check: the entry must lie below SetupEntry::Count, which has no name in
    // the table.
    return kBsEntryVariables[static_cast<std::size_t>(entry)];
}
// Relies on the lists being the last entries of the enumeration; an entry added behind them would
// be treated as a list too.
bool IsSetupList(SetupEntry entry) { return entry >= SetupEntry::Service && entry < SetupEntry::Count; }
bool IsSetupNumber(SetupEntry entry) {
    return entry >= SetupEntry::CalLevel && entry <= SetupEntry::Urv;
}

BasicSetupModel::BasicSetupModel(BasicSetupHost& host) : m_host(host) {
    // -1 stands for a list without a selection.
    m_lists.fill(-1);
    // Starting values that hold until ShowVariable, a device read or a successful ReadNumbers
    // replaces them.
    m_numbers[Index(SetupEntry::CalInterfaceH)] = 1.0F;
    m_numbers[Index(SetupEntry::Lrv)] = 4.0F;
    m_numbers[Index(SetupEntry::Urv)] = 20.0F;
}

// Trims the outer spaces, turns the rest to upper case and pads it on the right. With width 6, "
// ab c " becomes "AB C  ". Inner spaces stay, a blank text becomes all spaces, and a text longer
// than the width is not cut.
std::string BasicSetupModel::NormaliseTagText(std::string_view text, std::size_t width) {
    const auto first = text.find_first_not_of(' ');
    const auto last = text.find_last_not_of(' ');
    std::string out = first == std::string_view::npos
                          ? std::string()
                          : std::string(text.substr(first, last - first + 1));
    // The parameter is unsigned char because toupper is undefined for the negative values a plain
    // char can have.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (out.size() < width) {
        out.append(width - out.size(), ' ');
    }
    return out;
}

bool BasicSetupModel::IsNumberChanged(const std::string& text, const char* name) {
    const CKvHartVariable* variable = kv::pallas::DeviceValue(name);
    if (variable == nullptr) {
        return false;
    }
    const std::string format = variable->GetAsStringFormat();
    // The entry goes through the variable's own display format, so that spelling and hidden digits
    // do not count as a change. With two decimals, 1.004 becomes "1.00" and equals a shown "1.00".
    // Text that is no number counts as 0 here; ReadNumbers is what refuses it.
    const std::string entered =
        kv::hartcmds::StringPrintf(format.c_str(), std::atof(text.c_str()));
    const std::string present = variable->AsString(format.c_str());
    // Compares no more characters than the present text has, so an empty present text reports no
    // change.
    return entered.compare(0, present.size(), present) != 0;
}

int BasicSetupModel::SelectByPrefix(const std::vector<std::string>& names,
                                    std::string_view text) {
    const auto lower = [](unsigned char c) { return std::tolower(c); };
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        // The first name that begins with the text wins, whatever the case of the letters, so the
        // order of names matters where one begins like another. An empty text fits the first name,
        // and an empty list gives -1.
        if (name.size() >= text.size() &&
            std::equal(text.begin(), text.end(), name.begin(),
                       [&](char a, char b) { return lower(a) == lower(b); })) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void BasicSetupModel::ShowVariable(SetupEntry entry) {
    const char* name = SetupEntryVariable(entry);
    if (IsSetupList(entry)) {
        // The list shows the entry named like the variable's value; a value outside the
        // enumeration leaves the list without a selection.
        std::vector<std::string> names;
        if (const auto* variable =
                dynamic_cast<const CKvHartVariableEnum*>(kv::pallas::DeviceValue(name))) {
            variable->GetEnumList(names);
        }
        // A variable that is missing or not an enumeration leaves names empty, which also ends in
        // no selection.
        m_lists[Index(entry)] = SelectByPrefix(names, BsVariableText(name));
    } else {
        if (IsSetupNumber(entry)) {
            // The number keeps the variable's value while the text shows it as formatted, so the
            // two can differ in the digits the format hides.
            m_numbers[Index(entry)] = kv::pallas::DeviceFloat(name);
        }
        m_texts[Index(entry)] = BsVariableText(name);
    }
}

void BasicSetupModel::ShowVariables(SetupEntry first, SetupEntry last) {
    for (std::size_t i = Index(first); i <= Index(last); ++i) {
        ShowVariable(static_cast<SetupEntry>(i));
    }
}

void BasicSetupModel::DiscardChanges() {
    DiscardEntries();
    m_host.ShowEntries();
}

void BasicSetupModel::DiscardEntries() {
    // Reloads the entries without a redraw, which lets OnApply use it and draw once at its end.
    // The layout comes last because it is taken from the service selection just loaded.
    ShowVariables(SetupEntry::Tag, SetupEntry::Language);
    m_changed.fill(false);
    UpdateServiceLayout();
}

void BasicSetupModel::UpdateControlsGuarded() {
    m_guard = true;
    // Reloads just the tag block, Tag to Polling, so that edits in the SG, signal and list entries
    // survive the refresh.
    ShowVariables(SetupEntry::Tag, SetupEntry::Polling);
    m_guard = false;
    m_host.ShowEntries();
}

void BasicSetupModel::EnableEditing(bool on) {
    m_editing = on;
    UpdateServiceLayout();
    m_host.ShowEntries();
}

void BasicSetupModel::UpdateServiceLayout() {
    // A service type outside the list keeps the layout it had.
    const int service = m_lists[Index(SetupEntry::Service)];
    if (service == kLevelServiceLevel || service == kLevelServiceInterface) {
        m_levelLayout = service == kLevelServiceLevel;
    }
}

void BasicSetupModel::EditText(SetupEntry entry, const std::string& text) {
    m_texts[Index(entry)] = text;
    // Typing sets the flag even if the text ends up as it was; CollectChanges later replaces the
    // flag with a real comparison.
    m_changed[Index(entry)] = true;
    m_applyEnabled = true;
}

void BasicSetupModel::SelectList(SetupEntry entry, int index) {
    m_lists[Index(entry)] = index;
    if (entry == SetupEntry::Service) {
        OnServiceTypeChange(index);
        return;
    }
    m_changed[Index(entry)] = true;
    m_applyEnabled = true;
}

void BasicSetupModel::OnServiceTypeChange(int index) {
    m_lists[Index(SetupEntry::Service)] = index;
    const std::string question =
        kv::hartcmds::StringPrintf(kSetupServiceQuestion, index == 1 ? "Level" : "Interface");
    if (BsBox(question, MB_YESNO | MB_ICONQUESTION) == IDYES) {
        // The SG entries of the service left are lost, as the question says, and the service
        // taken shows what the device holds for it, not what was typed while it was hidden.
        UpdateServiceLayout();
        ShowVariables(SetupEntry::CalLevel, SetupEntry::CalInterfaceH);
    } else {
        // The list is treated as having two services, so the one to go back to is the other index:
        // a refused 1 returns to 0 and a refused 0 to 1.
        m_lists[Index(SetupEntry::Service)] = index == 0 ? 1 : 0;
    }
    m_applyEnabled = true;
    m_host.ShowEntries();
}

bool BasicSetupModel::CollectChanges() {
    // The three loops together cover every entry, so flags left from typing are replaced and an
    // edit that was undone by hand no longer counts.
    for (const SetupEntry entry :
         {SetupEntry::Service, SetupEntry::Language, SetupEntry::Action, SetupEntry::Mounting}) {
        // The list position and the variable's byte are compared as the same number, which is also
        // how StoreEntries stores a selection. The enumeration's order must therefore match the
        // device's values.
        m_changed[Index(entry)] =
            m_lists[Index(entry)] != kv::pallas::DeviceByte(SetupEntryVariable(entry));
    }
    for (const SetupEntry entry :
         {SetupEntry::CalInterfaceH, SetupEntry::SerInterfaceH, SetupEntry::Urv, SetupEntry::Lrv,
          SetupEntry::CalLevel, SetupEntry::SerLevel, SetupEntry::CalInterfaceL,
          SetupEntry::SerInterfaceL}) {
        m_changed[Index(entry)] = IsNumberChanged(m_texts[Index(entry)], SetupEntryVariable(entry));
    }
    for (const SetupEntry entry : {SetupEntry::Polling, SetupEntry::Assembly, SetupEntry::Message,
                                   SetupEntry::Descriptor, SetupEntry::Date, SetupEntry::Tag}) {
        // An entry that still shows the variable's own text is unchanged, also while the
        // variable holds nothing its text could be compared with.
        const CKvHartVariable* variable = kv::pallas::DeviceValue(SetupEntryVariable(entry));
        const std::string& text = m_texts[Index(entry)];
        m_changed[Index(entry)] = variable != nullptr && text != variable->AsString(nullptr) &&
                                  *variable != text;
    }
    return std::any_of(m_changed.begin(), m_changed.end(), [](bool changed) { return changed; });
}

// The result is false in every case, so a check can show the message, move the focus and fail in
// one return statement.
bool BasicSetupModel::Refuse(std::string_view text, SetupEntry focus) {
    BsBox(text, MB_OK | MB_ICONWARNING);
    m_host.FocusEntry(focus);
    return false;
}

// The eight numbers from their entries; a text that is no number is refused with the focus on
// it and leaves the numbers as they were.
bool BasicSetupModel::ReadNumbers() {
    // Parsing fills a copy that replaces m_numbers once all eight have passed, so one bad text
    // cannot leave a mixture of old and new numbers.
    std::array<float, kSetupEntryCount> numbers = m_numbers;
    for (std::size_t i = Index(SetupEntry::CalLevel); i <= Index(SetupEntry::Urv); ++i) {
        const std::string& text = m_texts[i];
        char* end = nullptr;
        errno = 0;
        const float value = std::strtof(text.c_str(), &end);
        // strtof skips leading blanks by itself and this loop allows trailing ones: " 4.0 " is
        // taken, while "4.0 mA" stops at the m and is refused.
        while (end != nullptr && *end == ' ') {
            ++end;
        }
        // The tests cover different cases: "1e50" sets ERANGE, whereas a typed "nan" or "inf"
        // converts without an error and is caught by isfinite.
        if (text.empty() || end == text.c_str() || *end != '\0' || errno == ERANGE ||
            !std::isfinite(value)) {
            return Refuse(kSetupNotANumberText, static_cast<SetupEntry>(i));
        }
        numbers[i] = value;
    }
    m_numbers = numbers;
    return true;
}

bool BasicSetupModel::CheckSgConstraints() {
    // Drops the earlier approval first, so that any failure below leaves none behind.
    m_checkedTexts.reset();
    if (!m_host.PageHasWindow()) {
        return true;
    }
    // The texts are parsed first because the comparisons below work on the parsed numbers.
    if (!ReadNumbers() || !m_host.CheckEntryRanges()) {
        return false;
    }
    const auto diff = [this](SetupEntry high, SetupEntry low) {
        return static_cast<double>(Number(high)) - static_cast<double>(Number(low));
    };
    // Both interface pairs are checked whichever service is selected. A calibration pair of 0.95
    // and 1.0 just passes, and 0.97 and 1.0 is refused.
    if (!BsAtLeast(diff(SetupEntry::CalInterfaceH, SetupEntry::CalInterfaceL), kBsMinSgDifference)) {
        return Refuse(kSetupCalSgConstraintText, SetupEntry::CalInterfaceL);
    }
    if (!BsAtLeast(diff(SetupEntry::SerInterfaceH, SetupEntry::SerInterfaceL), kBsMinSgDifference)) {
        return Refuse(kSetupSerSgConstraintText, SetupEntry::SerInterfaceL);
    }
    // The bounds in the entries' own single precision, so that 3.8 typed is 3.8 allowed.
    if (!(Number(SetupEntry::Lrv) >= kBsMinLrv) || !(Number(SetupEntry::Urv) <= kBsMaxUrv) ||
        !BsAtLeast(diff(SetupEntry::Urv, SetupEntry::Lrv), kBsMinSignalSpan)) {
        // For example, 4 and 20 span 16 and pass, while 4 and 8.5 stay inside the limits but span
        // 4.5 and are refused. The focus goes to the lower value even when the upper one is out of
        // bounds.
        return Refuse(kSetupSignalRangeText, SetupEntry::Lrv);
    }
    try {
        const float ser = Number(SetupEntry::SerLevel);
        const float cal = Number(SetupEntry::CalLevel);
        // The service value comes first here, while FindValidSgPair and SetLevelSg take the
        // calibration value first. All are float pointers, so the compiler would not notice a
        // swap.
        if (!m_access.IsRawRangeValid(&ser, &cal)) {
            return Refuse(kSetupLevelRangeText, SetupEntry::CalLevel);
        }
    } catch (CKvHartException& error) {
        ShowHartExceptionBox(error, m_access.Block());
        return false;
    }
    // Remembers exactly the texts that passed; editing one of them afterwards makes StoreTagTexts
    // check again.
    m_checkedTexts = m_texts;
    return true;
}

// The changed entries into their variables; an unchanged entry shows its variable's value
// already (a number perhaps rounded to its display format, which must not replace it).
void BasicSetupModel::StoreEntries() {
    for (std::size_t i = 0; i < kSetupEntryCount; ++i) {
        const auto entry = static_cast<SetupEntry>(i);
        CKvHartVariable* variable = kv::pallas::DeviceValue(SetupEntryVariable(entry));
        if (variable == nullptr || !m_changed[i]) {
            continue;
        }
        if (IsSetupList(entry)) {
            // A list without a selection has no value to store, so its variable stays as it is.
            if (m_lists[i] >= 0) {
                kv::pallas::SetDeviceNumber(SetupEntryVariable(entry), m_lists[i]);
            }
        } else if (IsSetupNumber(entry)) {
            // Takes the parsed number and not the text, so digits the display format would hide
            // are kept.
            variable->SetValue(m_numbers[i]);
            variable->SetInitialized(true);
        } else {
            variable->Update(m_texts[i].c_str());
            variable->SetInitialized(true);
        }
    }
}

void BasicSetupModel::StoreTagTexts() {
    // Apply and the end of setup mode check the entries right before they store them: the same
    // entries are not checked (and the device's ranges not read) a second time.
    const bool checked = m_checkedTexts == m_texts;
    m_checkedTexts.reset();
    // With no page window nothing is stored. If the texts differ from the ones last approved, the
    // whole check runs here and a refusal stores nothing.
    if (!m_host.PageHasWindow() || (!checked && !CheckSgConstraints())) {
        return;
    }
    // An approval is good for one store, including one that the check just above has given.
    m_checkedTexts.reset();
    // Once the variables hold the new values, a fresh comparison would find no difference. This
    // copy is what still tells WriteChanges which entries to send.
    m_saved = m_changed;
    StoreEntries();
    // Has to follow StoreEntries, which stores the texts as typed. Both texts are brought to full
    // width here whether or not they changed.
    for (const auto& [entry, width] : {std::pair{SetupEntry::Descriptor, kBsDescriptorWidth},
                                       std::pair{SetupEntry::Message, kBsMessageWidth}}) {
        const std::string text = NormaliseTagText(m_texts[Index(entry)], width);
        if (CKvHartVariable* variable = kv::pallas::DeviceValue(SetupEntryVariable(entry))) {
            variable->Update(text.c_str());
        }
    }
}

bool BasicSetupModel::WriteChanges() {
    if (!m_host.PageHasWindow()) {
        return true;
    }
    kv::ui::HostWaitCursor wait(m_host);
    // Goes back to the flags saved at the store, since m_changed may have been recomputed in
    // between.
    m_changed = m_saved;
    const auto changed = [this](SetupEntry entry) { return m_changed[Index(entry)]; };
    try {
        // Asked before the first write, so a busy device ends the attempt with nothing sent.
        if (!m_access.IsDeviceIdle()) {
            BsBox(kSetupBusyText, MB_OK | MB_ICONERROR);
            return false;
        }
        // The three entries share one write, so a change to any of them sends it, and sends it
        // once.
        if (changed(SetupEntry::Tag) || changed(SetupEntry::Descriptor) ||
            changed(SetupEntry::Date)) {
            m_access.WriteTagDescriptor();
        }
        if (changed(SetupEntry::Message)) {
            m_access.WriteMessage();
        }
        if (changed(SetupEntry::Assembly)) {
            m_access.WriteAssemblyNumber();
        }
        if (changed(SetupEntry::Polling)) {
            m_access.WritePollingAddress();
        }
        if (changed(SetupEntry::Language)) {
            // From here on a setter that returns false ends the sequence: what was sent before it
            // stays sent, and the later entries are not tried.
            if (!m_access.SetUiLanguage(m_lists[Index(SetupEntry::Language)], true)) {
                return false;
            }
        }
        if (changed(SetupEntry::Service)) {
            if (!m_access.SetServiceType(m_lists[Index(SetupEntry::Service)], true)) {
                return false;
            }
        }
        if (changed(SetupEntry::Mounting)) {
            if (!m_access.SetMounting(m_lists[Index(SetupEntry::Mounting)], true)) {
                return false;
            }
        }
        if (changed(SetupEntry::Action)) {
            if (!m_access.SetDirection(m_lists[Index(SetupEntry::Action)], true)) {
                return false;
            }
        }
        if (changed(SetupEntry::Lrv) || changed(SetupEntry::Urv)) {
            const float lrv = Number(SetupEntry::Lrv);
            const float urv = Number(SetupEntry::Urv);
            // A setter the device state refuses (outside setup mode) writes nothing: the entries
            // stay and Apply is not reported as done.
            if (!m_access.SetOutputRange(&lrv, &urv, true)) {
                return false;
            }
            m_host.Notify(BasicSetupNotice::RescaleLevelAxis);
            // Tells OnApply that the rescale has been asked for, so that it does not ask again.
            m_trendRescaled = true;
        }
        // Asked after the service write above, because the service decides which SG entries go
        // out. Changed SG entries of the other service are not sent.
        const int service = m_access.GetServiceType(false);
        if (service == kLevelServiceLevel &&
            (changed(SetupEntry::CalLevel) || changed(SetupEntry::SerLevel))) {
            const float cal = Number(SetupEntry::CalLevel);
            const float ser = Number(SetupEntry::SerLevel);
            // A pair the device cannot be moved to is a failed write: the entries stay.
            if (!m_access.FindValidSgPair(&cal, &ser) || !m_access.CheckRecalculatedSg()) {
                return false;
            }
        }
        if (service == kLevelServiceInterface &&
            (changed(SetupEntry::CalInterfaceL) || changed(SetupEntry::CalInterfaceH) ||
             changed(SetupEntry::SerInterfaceL) || changed(SetupEntry::SerInterfaceH))) {
            const float calLow = Number(SetupEntry::CalInterfaceL);
            const float calHigh = Number(SetupEntry::CalInterfaceH);
            const float serLow = Number(SetupEntry::SerInterfaceL);
            const float serHigh = Number(SetupEntry::SerInterfaceH);
            if (!m_access.SetInterfaceSg(&calLow, &calHigh, &serLow, &serHigh, true, true)) {
                return false;
            }
        }
    } catch (CKvHartException& error) {
        ShowHartExceptionBox(error, m_access.Block());
        return false;
    }
    return true;
}

bool BasicSetupModel::ReadAllFromDevice() {
    kv::ui::HostWaitCursor wait(m_host);
    try {
        // An exception ends the sequence at the request that failed, and the numbers fetched
        // before it stay. The texts and list selections do not follow until ShowVariables runs.
        m_access.ReadTagData();
        m_access.GetServiceType(true);
        m_access.GetDirection(true);
        m_access.GetMounting(true);
        m_access.GetUiLanguage(true);
        m_access.GetLevelSg(&m_numbers[Index(SetupEntry::CalLevel)],
                            &m_numbers[Index(SetupEntry::SerLevel)], true);
        m_access.GetInterfaceSg(&m_numbers[Index(SetupEntry::CalInterfaceL)],
                                &m_numbers[Index(SetupEntry::CalInterfaceH)],
                                &m_numbers[Index(SetupEntry::SerInterfaceL)],
                                &m_numbers[Index(SetupEntry::SerInterfaceH)], true);
        m_access.GetOutputRange(&m_numbers[Index(SetupEntry::Lrv)],
                                &m_numbers[Index(SetupEntry::Urv)], kLevelOutputSelector, true);
        m_access.IsWriteProtected(false);
    } catch (CKvHartException& error) {
        ShowHartExceptionBox(error, m_access.Block());
        return false;
    }
    return true;
}

void BasicSetupModel::WriteRestoredValues() {
    // Works on the variables and not on the page's entries, and comes before the sends so that the
    // device receives the padded texts.
    for (const auto& [name, width] :
         {std::pair{"Descriptor", kBsDescriptorWidth}, std::pair{"Message", kBsMessageWidth}}) {
        if (CKvHartVariable* variable = kv::pallas::DeviceValue(name)) {
            variable->Update(NormaliseTagText(variable->AsString(nullptr), width).c_str());
        }
    }
    CmdCtrlBlock block(true, 1, 0);
    CHartDevice* device = CHartDevice::GetInstance(true);
    // The requests go out in table order. A CKvHartException is not caught in this method, so it
    // reaches the caller and the remaining rows are not sent.
    for (const auto& [command, sub] : kBsRestoreWrites) {
        device->SendHartCmd(command, &block, sub);
    }
    const float cal = kv::pallas::DeviceFloat("SG_CalLevel");
    const float ser = kv::pallas::DeviceFloat("SG_SerLevel");
    // The level pair is sent last, and just when the range check accepts it; otherwise these two
    // requests are left out without a message.
    if (m_access.IsRawRangeValid(&ser, &cal)) {
        device->SendHartCmd(150, &block, 0);
        device->SendHartCmd(150, &block, 1);
    }
}

void BasicSetupModel::OnRecordSg() { RecordSg(true); }
void BasicSetupModel::OnRecordInterfaceSg() { RecordSg(false); }

void BasicSetupModel::ReadBackSg(bool level) {
    if (level) {
        m_access.GetLevelSg(&m_numbers[Index(SetupEntry::CalLevel)],
                            &m_numbers[Index(SetupEntry::SerLevel)], true);
        ShowVariables(SetupEntry::CalLevel, SetupEntry::SerLevel);
    } else {
        m_access.GetInterfaceSg(&m_numbers[Index(SetupEntry::CalInterfaceL)],
                                &m_numbers[Index(SetupEntry::CalInterfaceH)],
                                &m_numbers[Index(SetupEntry::SerInterfaceL)],
                                &m_numbers[Index(SetupEntry::SerInterfaceH)], true);
        // The four interface entries lie side by side in the enumeration, from SerInterfaceL to
        // CalInterfaceH, so this one range refreshes them all.
        ShowVariables(SetupEntry::SerInterfaceL, SetupEntry::CalInterfaceH);
    }
}

void BasicSetupModel::RecordSg(bool level) {
    kv::ui::HostWaitCursor wait(m_host);
    try {
        // Write protection is asked first, so that a protected device ends the action before any
        // complaint about the entries.
        if (m_access.IsWriteProtected(true) || !CheckSgConstraints()) {
            return;
        }
        const int shown = m_lists[Index(SetupEntry::Service)];
        // Writes when the page shows the service this action belongs to. With the other service
        // shown, the steps below still run and load the device's values.
        if (shown == (level ? kLevelServiceLevel : kLevelServiceInterface)) {
            const bool recorded =
                level ? m_access.WriteLevelSgPair(Number(SetupEntry::CalLevel),
                                                  Number(SetupEntry::SerLevel))
                      : m_access.WriteInterfaceSgPair(
                            Number(SetupEntry::CalInterfaceL), Number(SetupEntry::CalInterfaceH),
                            Number(SetupEntry::SerInterfaceL), Number(SetupEntry::SerInterfaceH));
            if (recorded) {
                m_host.Notify(BasicSetupNotice::ShowSgMeterValue);
                BsBox(kv::rc::ProgramText("sLEV218"), MB_OK | MB_ICONINFORMATION);
            }
        }
        // Sets the list back to the service m_access reports, so a selection that was not written
        // is dropped, and the layout then follows it.
        m_lists[Index(SetupEntry::Service)] = m_access.GetServiceType(false);
        UpdateServiceLayout();
        ReadBackSg(level);
    } catch (CKvHartException& error) {
        ShowHartExceptionBox(error, m_access.Block());
    }
    m_host.ShowEntries();
}

void BasicSetupModel::OnZero() { RangeHere(false); }
void BasicSetupModel::OnSpan() { RangeHere(true); }

void BasicSetupModel::RangeHere(bool upper) {
    kv::ui::HostWaitCursor wait(m_host);
    try {
        if (m_access.IsWriteProtected(true)) {
            return;
        }
        if (!CheckSgConstraints()) {
            // A failed check shows the entries again before leaving.
            m_host.ShowEntries();
            return;
        }
        if (!m_access.IsDeviceIdle()) {
            BsBox(kSetupBusyText, MB_OK | MB_ICONERROR);
            return;
        }
        const int service = m_lists[Index(SetupEntry::Service)];
        if (m_changed[Index(SetupEntry::Service)]) {
            const std::string question = kv::hartcmds::StringPrintf(
                kSetupZeroSpanServiceQuestion, service == 1 ? "level" : "interface");
            // Any answer but Yes ends the action before a write.
            if (BsBox(question, MB_YESNO | MB_ICONQUESTION) != IDYES) {
                return;
            }
            m_access.SetServiceType(service, true);
        }
        if (m_changed[Index(SetupEntry::Mounting)]) {
            const std::string question = kv::hartcmds::StringPrintf(
                kSetupZeroSpanMountingQuestion,
                m_lists[Index(SetupEntry::Mounting)] == 1 ? "Left Mounted" : "Right Mounted");
            // Refusing here stops the zero or span, but a service type confirmed just above has
            // already gone to the setter.
            if (BsBox(question, MB_YESNO | MB_ICONQUESTION) != IDYES) {
                return;
            }
            m_access.SetMounting(m_lists[Index(SetupEntry::Mounting)], true);
        }
        // Stays false for a service that is neither of the two, so the range is not set unless an
        // SG write has succeeded first.
        bool written = false;
        if (service == kLevelServiceLevel) {
            const float cal = Number(SetupEntry::CalLevel);
            const float ser = Number(SetupEntry::SerLevel);
            written = m_access.SetLevelSg(&cal, &ser, true, false);
        } else if (service == kLevelServiceInterface) {
            const float calLow = Number(SetupEntry::CalInterfaceL);
            const float calHigh = Number(SetupEntry::CalInterfaceH);
            const float serLow = Number(SetupEntry::SerInterfaceL);
            const float serHigh = Number(SetupEntry::SerInterfaceH);
            written = m_access.SetInterfaceSg(&calLow, &calHigh, &serLow, &serHigh, true, false);
        }
        if (!written) {
            return;
        }
        if (upper ? m_access.SetUpperRangeHere() : m_access.SetLowerRangeHere()) {
            m_host.Notify(BasicSetupNotice::ShowZeroShiftSpan);
            BsBox(kv::rc::ProgramText("sLEV218"), MB_OK | MB_ICONINFORMATION);
        }
        // Runs whether or not the range was set. A service other than interface is read back as
        // level.
        ReadBackSg(m_access.GetServiceType(false) != kLevelServiceInterface);
    } catch (CKvHartException& error) {
        ShowHartExceptionBox(error, m_access.Block());
    }
    m_host.ShowEntries();
}

void BasicSetupModel::OnApply() {
    kv::ui::HostWaitCursor wait(m_host);
    // Cleared for each Apply, since the flag is to speak for this run's range write alone.
    m_trendRescaled = false;
    try {
        if (m_access.IsWriteProtected(true)) {
            return;
        }
        if (CheckSgConstraints()) {
            // The texts have just been approved, so this call stores them without a second check.
            StoreTagTexts();
            if (WriteChanges()) {
                // After a successful write the entries are loaded again from the variables, which
                // shows the stored form and clears the change flags. After a failed write the
                // entries, their flags and the Apply button stay, so the user can try again.
                DiscardEntries();
                m_host.TagChanged();
                m_applyEnabled = false;
            }
        }
    } catch (CKvHartException& error) {
        ShowHartExceptionBox(error, m_access.Block());
    }
    // One redraw for the whole Apply, and one rescale: a range write has asked for it already.
    m_host.ShowEntries();
    if (!m_trendRescaled) {
        m_host.RescaleTrend();
    }
}

}  // namespace kv::level38900
