#pragma once
// The Basic Setup page without its widgets: the entries as the page's controls hold them (the
// identification texts, the SG and output range numbers, the four list indexes), their change
// flags and saved copy, the service-type question, the constraint check and every device
// sequence of the page (the full read, Apply and the end of setup mode, the restore's write,
// Record SG, ZERO and SPAN). All traffic goes through the page's CL1SetupAccess, synchronously;
// a failed request is shown with ShowHartExceptionBox and ends the sequence. The page binds the
// controls to the entries and answers the host's calls. UI thread only.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "basicsetup/CL1SetupAccess.h"

namespace kv::level38900 {

enum class BasicSetupNotice;

// The entries of the page, in the order of the change flags.
enum class SetupEntry : std::size_t {
    Tag,
    Descriptor,
    Message,
    Date,
    Assembly,
    Polling,
    CalLevel,       // edit 1623
    SerLevel,       // edit 1053
    SerInterfaceL,  // edit 1060
    SerInterfaceH,  // edit 1062
    CalInterfaceL,  // edit 1581
    CalInterfaceH,  // edit 1582
    Lrv,            // edit 1056
    Urv,            // edit 1058
    Service,        // list 1567
    Mounting,       // list 1570
    Action,         // list 1575
    Language,       // list 1578
    Count
};
inline constexpr std::size_t kSetupEntryCount = static_cast<std::size_t>(SetupEntry::Count);

// The device variable behind each entry.
const char* SetupEntryVariable(SetupEntry entry);
bool IsSetupList(SetupEntry entry);
bool IsSetupNumber(SetupEntry entry);

inline constexpr std::string_view kSetupCalSgConstraintText =
    "The constraint for calibration SG is:\n \t High SG -  Low SG >= 0.05 ";
inline constexpr std::string_view kSetupSerSgConstraintText =
    "The constraint for service SG is:\n\t High SG -  Low SG >= 0.05";
inline constexpr std::string_view kSetupSignalRangeText =
    "The constraints for signal range are: \n    \t High Signal - Low Signal >= 5mA .\n    \t "
    "3.8 mA <= Low Signal < High Signal <= 20.5 mA \n";
inline constexpr std::string_view kSetupLevelRangeText =
    "Recalculated range for SG Level is out of range ";
inline constexpr std::string_view kSetupNotANumberText = "Please enter a number.";
// The service-type question; %s is the service being left.
inline constexpr const char* kSetupServiceQuestion =
    "Please confirm to change the service type?\r\n\nAny changes for SG parameters of %s "
    "service will\nbe lost without clicking the Apply button.";
inline constexpr const char* kSetupZeroSpanServiceQuestion =
    "The device is in %s service, Do you agree to change the service type?";
inline constexpr const char* kSetupZeroSpanMountingQuestion =
    "The device is configured as %s, Do you agree to change the mounting flag?";

// What the model asks of its page and the sheet.
class BasicSetupHost {
public:
    virtual ~BasicSetupHost() = default;
    // The sheet's queued WM_USER+300 with the notice.
    virtual void Notify(BasicSetupNotice notice) = 0;
    // The sheet's queued WM_USER+301 (the tag into the title).
    virtual void TagChanged() = 0;
    // The trend page rescales its level axis (after Apply).
    virtual void RescaleTrend() = 0;
    // The entry with a failed check gets the focus.
    virtual void FocusEntry(SetupEntry entry) = 0;
    // The value exchange of the shown entries under the range check (each entry against its
    // variable's range, and the precision notice); false after it reported a failure with
    // that entry focused.
    virtual bool CheckEntryRanges() = 0;
    // False while the page was never shown: the end of setup mode then has nothing of it to
    // check, store or write.
    virtual bool PageHasWindow() const = 0;
    // The entries changed in the model: the page shows them again.
    virtual void ShowEntries() = 0;
    virtual void SetWaitCursor(bool on) = 0;
};

class BasicSetupModel {
public:
    explicit BasicSetupModel(BasicSetupHost& host);

    CL1SetupAccess& Access() { return m_access; }

    // The entries: texts of the edits, list indexes (-1 none) of the lists.
    const std::string& Text(SetupEntry entry) const { return m_texts[Index(entry)]; }
    int ListIndex(SetupEntry entry) const { return m_lists[Index(entry)]; }
    // The user's edit or list choice: the entry and its change flag; Apply becomes enabled.
    void EditText(SetupEntry entry, const std::string& text);
    void SelectList(SetupEntry entry, int index);
    bool Changed(SetupEntry entry) const { return m_changed[Index(entry)]; }
    bool ApplyEnabled() const { return m_applyEnabled; }
    bool EditingEnabled() const { return m_editing; }
    // The service layout: true shows the level controls, false the interface controls.
    bool LevelLayout() const { return m_levelLayout; }

    // The entries again from the variables, every change flag cleared.
    void DiscardChanges();
    // The identification entries from the variables only, under the re-entry guard (the
    // console's refresh): the lists and the SG and range entries stay as they are.
    void UpdateControlsGuarded();
    void EnableEditing(bool on);
    // The flags recomputed from the entries; true when any is set.
    bool CollectChanges();
    // The service list's selection change: the question, then the layout or the list back.
    void OnServiceTypeChange(int index);

    bool ReadAllFromDevice();
    bool CheckSgConstraints();
    void StoreTagTexts();
    bool WriteChanges();
    // After a device data file was loaded into the variables. Throws CKvHartException.
    void WriteRestoredValues();

    void OnRecordSg();
    void OnRecordInterfaceSg();
    void OnZero();
    void OnSpan();
    void OnApply();

    // "abc" -> "ABC" and 13 blanks: trimmed, upper case, padded to `width`.
    static std::string NormaliseTagText(std::string_view text, std::size_t width);
    // The entry's number differs from the variable in the variable's display format.
    static bool IsNumberChanged(const std::string& text, const char* variable);
    // The index of the first name that begins with `text`, whatever the case; -1 when none.
    static int SelectByPrefix(const std::vector<std::string>& names, std::string_view text);

private:
    static std::size_t Index(SetupEntry entry) { return static_cast<std::size_t>(entry); }
    void ShowVariable(SetupEntry entry);
    void ShowVariables(SetupEntry first, SetupEntry last);
    void UpdateServiceLayout();
    // The entries again from the variables, the flags cleared, without a redraw.
    void DiscardEntries();
    bool ReadNumbers();
    float Number(SetupEntry entry) const { return m_numbers[Index(entry)]; }
    bool Refuse(std::string_view text, SetupEntry focus);
    void StoreEntries();
    void RecordSg(bool level);
    void RangeHere(bool upper);
    void ReadBackSg(bool level);

    BasicSetupHost& m_host;
    CL1SetupAccess m_access;
    std::array<std::string, kSetupEntryCount> m_texts{};
    std::array<int, kSetupEntryCount> m_lists{};
    std::array<float, kSetupEntryCount> m_numbers{};
    std::array<bool, kSetupEntryCount> m_changed{};
    std::array<bool, kSetupEntryCount> m_saved{};
    // The entries the last constraint check passed, until they are stored.
    std::optional<std::array<std::string, kSetupEntryCount>> m_checkedTexts;
    bool m_trendRescaled = false;  // this Apply's range write asked the trend to rescale
    bool m_guard = false;
    bool m_applyEnabled = false;
    bool m_editing = false;
    bool m_levelLayout = true;
};

}  // namespace kv::level38900
