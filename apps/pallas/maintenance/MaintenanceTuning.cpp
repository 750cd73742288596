/*
 * Keeps the page's tuning values in step with the edits, the device variables and the device
 * itself. Change handlers take readable edits into the values and derive the modified flag by
 * comparison with the variables. Apply runs the same comparison, then stores the values before
 * sending command 173, and a failed send is remembered so the values still count as changed. The
 * tuning dialogs are reached through callbacks, whose results flow back into the same values.
 */
#include "maintenance/MaintenanceTuning.h"

#include <cstdint>

#include "device/CHartDevice.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/Notifier.h"
#include "report/SwitchScope.h"
#include "startup/PallasCommon.h"

namespace kv::pallas {

namespace {

constexpr char kApplyReminder[] = "You must click Apply button to save your changes";
constexpr char kBumplessWarning[] =
    "Warning: Orlent has detected that Bumpless is enable. Orlent will temporarily disable "
    "bumpless transfer.\r\nDo you wish to continue?";

// The entry is still being typed: nothing or a sign alone.
bool Unfinished(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return true;
    }
    // Blanks around the entry are ignored, so " - " is unfinished while "-5" is not.
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1) == "-";
}

}  // namespace

bool DeviceObjectLiveTuning::SendCommand(int command) {
    CmdCtrlBlock block(false, 1, 1);
    CHartDevice::GetInstance(true)->SendHartCmd(command, &block, kNoSubCommand);
    return block.IsCommOk();
}

// The empty result reads as Cancel in OnAdvancedParameters, and having all three callbacks set
// keeps a call from throwing std::bad_function_call.
TuningDialogs NoTuningDialogs() {
    return {[](const TuningValues&, bool) { return std::optional<TuningValues>(); }, [] {}, [] {}};
}

MaintenanceTuning::MaintenanceTuning(PositionerDevice& device, PositionerProcedures& procedures,
                                     std::function<int(const std::string&, unsigned)> ask,
                                     TuningDialogs dialogs)
    : m_device(device),
      m_procedures(procedures),
      m_ask(std::move(ask)),
      m_dialogs(std::move(dialogs)) {}

bool MaintenanceTuning::IsModified(const std::optional<TuningValues>& edits, bool editable) {
    if (!editable) {
        return false;
    }
    // Unreadable edits count as a change but leave the held values alone.
    if (!edits) {
        return true;
    }
    m_values = *edits;
    // After a failed send the variables already equal the edits, so the comparison alone would
    // report no change.
    return m_unwritten || m_procedures.IsModified(m_values);
}

void MaintenanceTuning::Reload(const TuningValues& values) {
    m_values = values;
    m_modified = false;
    m_unwritten = false;
}

bool MaintenanceTuning::OnEditChange(const std::optional<TuningValues>& edits, bool editable) {
    m_modified = IsModified(edits, editable);
    return m_modified;
}

bool MaintenanceTuning::OnPadjChange(const std::optional<TuningValues>& edits,
                                     const std::string& padjText, bool editable) {
    if (Unfinished(padjText)) {
        return m_modified;
    }
    return OnEditChange(edits, editable);
}

void MaintenanceTuning::OnApply(const std::optional<TuningValues>& edits, bool editable) {
    // An edit without a number would otherwise send the values from before as if applied.
    if (!edits) {
        return;
    }
    m_modified = false;
    // This call also copies the edits into the values; when it returns false, nothing is sent and
    // the flag stays off.
    if (IsModified(edits, editable)) {
        StoreTuningVariables(edits);
        SendCmd173();
    }
}

void MaintenanceTuning::StoreTuningVariables(const std::optional<TuningValues>& edits) {
    if (edits) {
        m_values = *edits;
    }
    m_procedures.StoreTuningVariables(m_values);
}

bool MaintenanceTuning::SendCmd173() {
    const bool taken = m_procedures.SendCmd173();
    // Stored values the device did not take stay a change until a write goes through.
    m_unwritten = !taken;
    m_modified = m_unwritten;
    return taken;
}

bool MaintenanceTuning::OnAdvancedParameters(bool controlsEnabled) {
    // The cast drops the fraction, so a selector of 0.5 still counts as 0.
    const bool editable =
        controlsEnabled && static_cast<int>(m_device.Get("PIDData Selector")) == 0;
    const std::optional<TuningValues> edited = m_dialogs.advanced(m_values, editable);
    if (!edited || !controlsEnabled || !editable) {
        return false;
    }
    // The ten values the dialog edits; what was last stored stays the page's.
    const int lastStored = m_values.lastStoredDirection;
    // The assignment replaces the whole struct, hence the direction saved before it and put back
    // after.
    m_values = *edited;
    m_values.lastStoredDirection = lastStored;
    m_modified = m_procedures.IsModified(m_values);
    if (m_modified) {
        m_ask(kApplyReminder, MB_OK);
    }
    return true;
}

bool MaintenanceTuning::OnLiveTuning() {
    if (m_liveTuningBusy) {
        return false;
    }
    // Set before the question, so a second call arriving while a dialog is open returns false.
    const kv::appkit::FlagScope busy(m_liveTuningBusy);
    if (m_device.Get("Bumpless Required") != 0 &&
        m_ask(kBumplessWarning, MB_YESNO | MB_ICONWARNING) == IDNO) {
        return false;
    }
    m_dialogs.liveTuningWizard();
    // The wizard reports no result, so these four are read back however it ended; the other values
    // and the modified flag stay as they were.
    m_values.d = kv::appkit::TuningByte(m_device.Get("PIDData D"));
    m_values.i = kv::appkit::TuningByte(m_device.Get("PIDData I"));
    m_values.p = static_cast<int>(m_device.Get("PIDData P"));
    m_values.padj = static_cast<int>(m_device.Get("PIDData PADJ"));
    return true;
}

void MaintenanceTuning::OnLiveTuningSetup() {
    m_dialogs.liveTuningSettings();
}

}  // namespace kv::pallas
