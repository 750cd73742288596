/*
 * Moves the filter settings between the variable map, the edited texts and the device. Load turns
 * the map into texts; Apply checks them, writes them, reads the blocks back into the map and loads
 * again, so the caller ends up with the device's values. Autotune passes similar checks, lets
 * RunAutotune start the run and judge its result, then loads too. Commands use the access object's
 * block, and a request that fails inside one of the try blocks is shown and ends that operation
 * early.
 */
#include "filters/FilterTuningModel.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "basicsetup/CL1SetupAccess.h"
#include "device/CHartDevice.h"
#include "kv/hartcmds/support/CKvHartException.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "maintenance/DeviceValues.h"
#include "monitor/LevelValues.h"

namespace kv::level38900 {
namespace {

constexpr int kFtCmdReadStatus = 136;
// Index into "CurrentStatus", so the variable must hold at least five elements before it is read.
constexpr std::int32_t kFtStatusByte = 4;
constexpr std::uint8_t kFtAutotuneFailedBit = 0x10;
// The limits in this text repeat kDampingMin and kDampingMax; change them together.
constexpr const char* kFtDampingFormat =
    "The value %s for variable Damping Time Constant must be between 0.10 and 60.00";
constexpr std::string_view kFtNoResultText =
    "The device did not report the result of the autotune.";

// The whole text as a single-precision number.
bool FtParse(const std::string& text, float& value) {
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtof sets errno only on an error, so an old ERANGE has to be cleared first.
    errno = 0;
    value = std::strtof(begin, &end);
    // No character used means no number, which covers an empty text; ERANGE refuses numbers too
    // large for a float, such as 1e50.
    if (end == begin || errno == ERANGE) {
        return false;
    }
    // Trailing spaces are allowed, anything else is not: "2.5 " passes, "2.5x" fails.
    while (*end == ' ') {
        ++end;
    }
    return *end == '\0';
}

std::string FtNumberText(const char* name) {
    const CKvHartVariable* variable = kv::pallas::DeviceValue(name);
    return variable != nullptr ? variable->AsString(nullptr) : std::string();
}

// Puts a status back as 1 or 0 and answers it.
bool FtStatus(FilterBlock block) {
    // Any nonzero byte counts as on, so a stored 3 answers true and goes back into the map as 1.
    const bool on = kv::pallas::DeviceByte(FilterStatusName(block)) != 0;
    if (CKvHartVariable* variable = kv::pallas::DeviceValue(FilterStatusName(block))) {
        variable->SetValue(static_cast<std::int32_t>(on ? 1 : 0));
        variable->SetInitialized(true);
    }
    return on;
}

// Clears the autotune flag and the wait cursor however the autotune ends.
class FtAutotuneScope {
public:
    explicit FtAutotuneScope(FilterTuningHost& host) : m_host(host) {
        LevelState().autotuneRunning = true;
        m_host.SetWaitCursor(true);
    }
    ~FtAutotuneScope() {
        LevelState().autotuneRunning = false;
        m_host.SetWaitCursor(false);
    }
    // A copy would clear the flag and release the wait cursor a second time.
    FtAutotuneScope(const FtAutotuneScope&) = delete;
    FtAutotuneScope& operator=(const FtAutotuneScope&) = delete;

private:
    FilterTuningHost& m_host;
};

}  // namespace

FilterEntries FilterTuningModel::Load() {
    FilterEntries entries;
    entries.smartOn = FtStatus(kFilterSmartStatus);
    entries.dampingOn = FtStatus(kFilterA1Status);
    entries.ratioOn = FtStatus(kFilterRatioStatus);
    entries.smartTimeConstant = FtNumberText("SmartFilterTimeConstant");
    entries.smartDeadZone = FtNumberText("SmartFilterDeadZone");
    entries.smartValidateWindow = FtNumberText("SmartFilterValidateWindow");
    entries.ratioTimeConstant = FtNumberText("RatioFilterTimeConstant");
    // Two decimals, as the damping edit has: 0.5 becomes "0.50". The other numbers use their
    // variable's own text form.
    entries.damping =
        kv::hartcmds::StringPrintf("%.2f", kv::pallas::DeviceFloat("A1FilterTimeConstant"));
    return entries;
}

// Sends nothing, so it answers with the mode last stored in the map.
bool FilterTuningModel::ControlsEnabled() { return kv::pallas::DeviceByte("Device Mode") == 0; }

std::string FilterTuningModel::RangeMessage(const FilterEntries& entries) {
    const std::pair<const std::string*, const char*> fields[] = {
        {&entries.smartTimeConstant, "SmartFilterTimeConstant"},
        {&entries.smartDeadZone, "SmartFilterDeadZone"},
        {&entries.smartValidateWindow, "SmartFilterValidateWindow"},
        {&entries.ratioTimeConstant, "RatioFilterTimeConstant"},
    };
    // The first entry that fails decides the message; the rest are not looked at. A variable
    // missing from the map has no limits to check against and is skipped.
    for (const auto& [text, name] : fields) {
        const CKvHartVariable* variable = kv::pallas::DeviceValue(name);
        if (variable == nullptr) {
            continue;
        }
        float value = 0.0F;
        if (!FtParse(*text, value)) {
            return "The value " + *text + " for variable " + variable->GetDisplayName() +
                   " is invalid for its type";
        }
        try {
            variable->IsValueOutOfRangeThrow(text->c_str());
        } catch (CKvHartException& error) {
            // The exception only carries the range text here; the caller shows that text in its
            // own box.
            error.SetReported(true);
            return error.GetErrorMessage();
        }
    }
    float damping = 0.0F;
    // Damping is held to the fixed limits, both included: "0.10" passes, "0.05" fails, and an
    // unreadable text gets the same message.
    if (!FtParse(entries.damping, damping) || damping < kDampingMin || damping > kDampingMax) {
        return kv::hartcmds::StringPrintf(kFtDampingFormat, entries.damping.c_str());
    }
    return {};
}

FilterTuningModel::ApplyEnd FilterTuningModel::Apply(FilterEntries& entries) {
    try {
        // The check shows its own message, so nothing more is said before leaving.
        if (m_access.IsWriteProtected(true, false)) {
            return ApplyEnd::Stay;
        }
        if (!m_access.IsDeviceMode(0, false)) {
            LevelMessageBox(std::string(kFilterWrongModeText), MB_OK | MB_ICONERROR);
            return ApplyEnd::Close;
        }
    } catch (CKvHartException& error) {
        ShowHartExceptionBox(error, m_access.Block());
        return ApplyEnd::Stay;
    }
    // Comes before any write, so a bad entry leaves the device's settings untouched.
    if (const std::string message = RangeMessage(entries); !message.empty()) {
        LevelMessageBox(message, MB_OK);
        return ApplyEnd::Stay;
    }
    // The read-back runs only after every write succeeded. On failure the entries stay as typed.
    if (!WriteAll(entries) || !ReadAll()) {
        return ApplyEnd::Stay;
    }
    entries = Load();
    return ApplyEnd::Applied;
}

bool FilterTuningModel::WriteAll(const FilterEntries& entries) {
    if (const std::string message = RangeMessage(entries); !message.empty()) {
        LevelMessageBox(message, MB_OK);
        return false;
    }
    float smartTime = 0.0F;
    float deadZone = 0.0F;
    float window = 0.0F;
    float ratioTime = 0.0F;
    float damping = 0.0F;
    // The results are not tested because RangeMessage has just parsed the same texts.
    FtParse(entries.smartTimeConstant, smartTime);
    FtParse(entries.smartDeadZone, deadZone);
    FtParse(entries.smartValidateWindow, window);
    FtParse(entries.ratioTimeConstant, ratioTime);
    FtParse(entries.damping, damping);
    try {
        // The ratio filter's switch is kept in the map but never written.
        m_access.WriteStatus(kFilterRatioStatus, entries.ratioOn, false);
        // Asked before the first write, so a busy device receives none of them.
        if (!m_access.IsDeviceIdle()) {
            LevelMessageBox(std::string(kFilterBusyText), MB_OK | MB_ICONERROR);
            return false;
        }
        // A failed write throws past the ones after it, and those already accepted stay in the
        // device: if the ratio time fails, the smart filter's status and parameters have been sent
        // but the damping has not.
        m_access.WriteStatus(kFilterSmartStatus, entries.smartOn, true);
        m_access.WriteSmartFilterParams(smartTime, deadZone, window, true);
        m_access.WriteRatioTimeConstant(ratioTime, true);
        m_access.WriteStatus(kFilterA1Status, entries.dampingOn, true);
        m_access.WriteA1TimeConstant(damping, true);
    } catch (CKvHartException& error) {
        ShowHartExceptionBox(error, m_access.Block());
        return false;
    }
    return true;
}

bool FilterTuningModel::ReadAll() {
    try {
        // The ratio status is read although it is never written, which replaces the value WriteAll
        // put in the map with the device's own.
        for (const FilterBlock block : {kFilterSmartStatus, kFilterSmartParams, kFilterA1Status,
                                        kFilterA1Time, kFilterRatioStatus, kFilterRatioTime}) {
            m_access.Read(block);
        }
        // Called only to refresh the protection state; the answer carries nothing in this form.
        m_access.IsWriteProtected(false, true);
    } catch (CKvHartException& error) {
        ShowHartExceptionBox(error, m_access.Block());
        return false;
    }
    return true;
}

bool FilterTuningModel::Autotune(FilterEntries& entries) {
    try {
        if (m_access.IsWriteProtected(true, false)) {
            return false;
        }
        if (!m_access.IsDeviceMode(0, false)) {
            LevelMessageBox(std::string(kFilterAutotuneWrongModeText), MB_OK | MB_ICONERROR);
            return false;
        }
        if (!m_access.IsDeviceIdle()) {
            LevelMessageBox(std::string(kFilterBusyText), MB_OK | MB_ICONERROR);
            return false;
        }
    } catch (CKvHartException& error) {
        ShowHartExceptionBox(error, m_access.Block());
        return false;
    }
    const bool ran = RunAutotune();
    // Reloads after a failed run too, but the dialog shows the entries only when the answer is
    // true.
    entries = Load();
    return ran;
}

bool FilterTuningModel::RunAutotune() {
    if (!m_access.IsDeviceMode(0, false)) {
        return false;
    }
    // Stands outside the try block so that the flag and cursor also cover the result and error
    // boxes.
    FtAutotuneScope running(m_host);
    try {
        m_access.StartAutotune(0);
        // The dialog's answer is not used; the outcome comes from the status read next.
        m_host.RunProcedure(std::string(kv::rc::ProgramText("sLDIAG7")));
        CHartDevice::GetInstance(true)->SendHartCmd(kFtCmdReadStatus, m_access.Block(), -1);
        const CKvHartVariable* status = kv::pallas::DeviceValue("CurrentStatus");
        if (status == nullptr || status->ActualCount() <= kFtStatusByte) {
            LevelMessageBox(std::string(kFtNoResultText), MB_OK | MB_ICONERROR);
        } else {
            std::uint8_t byte = 0;
            status->ValueAt(byte, kFtStatusByte);
            // Only this bit decides: 0x50 & 0x10 is nonzero and reports failure, 0x40 & 0x10 is 0
            // and reports success.
            if ((byte & kFtAutotuneFailedBit) != 0) {
                LevelMessageBox(std::string(kAutotuneFailedText), MB_OK | MB_ICONERROR);
            } else {
                LevelMessageBox(std::string(kAutotuneDoneText), MB_OK | MB_ICONINFORMATION);
            }
        }
        // Fetches the smart filter parameters again so that the following Load shows the device's
        // current ones.
        m_access.Read(kFilterSmartParams);
    } catch (CKvHartException& error) {
        ShowHartExceptionBox(error, m_access.Block());
        return false;
    }
    // True means the sequence got through, even when the device reported a failed autotune.
    return true;
}

}  // namespace kv::level38900
