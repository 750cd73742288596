/*
 * Setup access to the transmitter: values pass through named device variables, and every request
 * runs through one shared command block. The setters place values in the variables first and send
 * them only when asked, while the getters can return the held values without a request. Setters
 * refuse to work unless the last known device mode is setup mode. On top of these sit the longer
 * sequences: writing an SG pair, taking the present level as a range end, and stepping to a
 * distant SG pair through intermediate ones. Response checks read the shared block, so they must
 * run before another request replaces its contents.
 */
#include "basicsetup/CL1SetupAccess.h"

#include <cmath>
#include <string>

#include "device/CHartDevice.h"
#include "kv/hartcmds/support/CKvHartException.h"
#include "kv/hartcmds/support/CKvLogging.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "maintenance/DeviceValues.h"
#include "settings/FrameworkLog.h"
#include "monitor/LevelValues.h"

namespace kv::level38900 {
namespace {

// In HART numbering the commands up to 19 here are universal, 36 and 37 are common practice, and
// those from 136 up are device-specific, so the latter hold for this transmitter family only.
constexpr int kSaCmdWritePolling = 6;
constexpr int kSaCmdReadMessage = 12;
constexpr int kSaCmdReadTag = 13;
constexpr int kSaCmdReadDeviceInfo = 15;
constexpr int kSaCmdReadAssembly = 16;
constexpr int kSaCmdWriteMessage = 17;
constexpr int kSaCmdWriteTag = 18;
constexpr int kSaCmdWriteAssembly = 19;
constexpr int kSaCmdSetUpper = 36;
constexpr int kSaCmdSetLower = 37;
constexpr int kSaCmdReadStatus = 136;
constexpr int kSaCmdWriteSg = 150;
constexpr int kSaCmdReadSg = 151;
constexpr int kSaCmdReadRanges = 152;
constexpr int kSaCmdReadConfig = 170;
constexpr int kSaCmdWriteConfig = 171;
constexpr int kSaCmdAfterRange = 202;
constexpr int kSaCmdReadMode = 249;
constexpr int kSaCmdReadProcedure = 251;

// A sub number has meaning only together with its command: 1 is the service level SG under
// commands 150 and 151, but the language under 170 and 171.
constexpr int kSaSubLevelSg = 0;
constexpr int kSaSubServiceLevelSg = 1;
constexpr int kSaSubInterfaceSg = 20;
constexpr int kSaSubServiceInterfaceSg = 21;
constexpr int kSaSubLanguage = 1;
constexpr int kSaSubDirection = 155;
constexpr int kSaSubMounting = 157;
constexpr int kSaSubService = 158;
constexpr int kSaSubOutputRange = 242;

// Byte 7 of "CurrentStatus", bit 0: the device's recalculated SG are out of range.
constexpr int kSaSgStatusByte = 7;
constexpr std::uint8_t kSgStatusBit = 0x01;

// The response code of a selector the transmitter does not have.
constexpr int kSaRcInvalidSelection = 2;

// The search halves its step at most this deep before it gives up on one step.
constexpr int kSaMaxSgSearchDepth = 64;

std::string SaText(const char* name) { return std::string(kv::rc::ProgramText(name)); }

// The action belongs to an output: the page's is the primary one. The selector is set on each
// direction request, since the subrange reads after a range write leave it on the second output.
void SaSelectPrimaryOutputFor(int sub) {
    if (sub == kSaSubDirection) {
        kv::pallas::SetDeviceNumber("AO_type_Selector", kLevelOutputSelector);
    }
}

}  // namespace

// Scales the calibrated span by numerator / denominator and tests the result against the raw
// bounds. With counts 100000 and 20000 and the values 1.0 and 0.5, the span is 80000, the quotient
// 2.0 and the tested product 160000. Swapping the two counts changes nothing, as the span is
// absolute.
bool RawRangeValid(std::int32_t calibUrv, std::int32_t calibLrv, float numerator,
                   float denominator) {
    // The difference of two 32-bit counts taken in 64 bits: a span of 2^31 or more is invalid
    // instead of wrapping around.
    const std::int64_t span = std::llabs(static_cast<std::int64_t>(calibUrv) - calibLrv);
    // Written as a negated comparison so that a NaN denominator is rejected along with zero and
    // negative ones.
    if (span > kMaxRawRange || !(denominator > 0.0F)) {
        return false;
    }
    // Dividing as double keeps the quotient of two finite floats finite even for a tiny
    // denominator, so the test below catches only an infinite or NaN numerator.
    const double quotient = static_cast<double>(numerator) / static_cast<double>(denominator);
    if (!std::isfinite(quotient)) {
        return false;
    }
    const double product = static_cast<double>(span) * quotient;
    // Truncated toward zero: valid while the whole part lies within the bounds.
    return product >= static_cast<double>(kMinRawRange) &&
           product < static_cast<double>(kMaxRawRange) + 1.0;
}

// With a block the text comes from the block's own status, response and command. Without one, the
// exception supplies status and response, and the command counts as 0.
void ShowHartExceptionBox(CKvHartException& error, const CmdCtrlBlock* block) {
    error.SetReported(true);
    const int status = block != nullptr ? block->m_Status : error.GetStatus();
    const int rspWord = block != nullptr ? block->m_RspWord : error.GetRspWord();
    const int command = block != nullptr ? block->m_Cmd : 0;
    std::string text = CmdCtrlBlock::GetStatusText(status, rspWord, command);
    if (text.empty()) {
        // Not a request's failure (a value the variable refused): the exception's own text.
        text = error.GetErrorMessage();
    }
    LevelMessageBox(text, MB_OK | MB_ICONERROR);
}

CL1SetupAccess::CL1SetupAccess() = default;

void CL1SetupAccess::Send(int command, int sub) {
    CHartDevice::GetInstance(true)->SendHartCmd(command, &m_block, sub);
}

// Without `read` the answer rests on the mode from the last request that fetched it, which spares
// the setters a request each but does not notice a change made on the device since.
bool CL1SetupAccess::IsDeviceMode(int mode, bool read) {
    if (read) {
        Send(kSaCmdReadMode);
    }
    return kv::pallas::DeviceByte("Device Mode") == mode;
}

// Asks the device afresh on each call, and treats any code other than 0 as protected.
bool CL1SetupAccess::IsWriteProtected(bool showBox) {
    Send(kSaCmdReadDeviceInfo);
    if (kv::pallas::DeviceByte("Write Protect Code") == 0) {
        return false;
    }
    if (showBox) {
        LevelMessageBox(std::string(kSetupWriteProtectText), MB_OK | MB_ICONERROR);
    }
    return true;
}

// Idle needs both values at zero: a procedure that still reports 0 percent but has a process id
// counts as running.
bool CL1SetupAccess::IsDeviceIdle() {
    Send(kSaCmdReadProcedure);
    return kv::pallas::DeviceByte("Percent Complete") == 0 &&
           kv::pallas::DeviceByte("Process Id") == 0;
}

// Call this directly after the write it judges. The first test reads that write's response from
// the shared block, and the status request then overwrites it. A false result has already been
// shown to the user, and it does not undo what was written.
bool CL1SetupAccess::CheckRecalculatedSg() {
    if (!m_block.IsResponseOk()) {
        LevelMessageBox(GetResponseCodeText(m_block.m_RspWord, m_block.m_Cmd),
                        MB_OK | MB_ICONERROR);
        return false;
    }
    Send(kSaCmdReadStatus);
    std::uint8_t byte = 0;
    // Byte 7 exists only if the variable holds at least 8 bytes. With fewer, `byte` stays 0 and no
    // range warning is raised.
    if (const CKvHartVariable* status = kv::pallas::DeviceValue("CurrentStatus");
        status != nullptr && status->ActualCount() > kSaSgStatusByte) {
        status->ValueAt(byte, kSaSgStatusByte);
    }
    if ((byte & kSgStatusBit) != 0) {
        LevelMessageBox(std::string(kSetupSgOutOfRangeText), MB_OK | MB_ICONWARNING);
        return false;
    }
    return true;
}

int CL1SetupAccess::GetFlag(const char* name, int sub, bool read) {
    // The output must be selected before the request goes out, or a direction read could concern
    // the other output.
    SaSelectPrimaryOutputFor(sub);
    if (read) {
        Send(kSaCmdReadConfig, sub);
    }
    return kv::pallas::DeviceByte(name);
}

// False means only that the device is not in setup mode. With `write` off the value is merely
// placed in the variable, where a later request or a getter without a read finds it.
bool CL1SetupAccess::SetFlag(const char* name, int sub, int value, bool write) {
    if (!IsDeviceMode(kLevelModeSetup, false)) {
        return false;
    }
    kv::pallas::SetDeviceNumber(name, value);
    SaSelectPrimaryOutputFor(sub);
    if (write) {
        Send(kSaCmdWriteConfig, sub);
    }
    return true;
}

int CL1SetupAccess::GetServiceType(bool read) { return GetFlag("confServiceFlag", kSaSubService, read); }
int CL1SetupAccess::GetMounting(bool read) { return GetFlag("confMountingFlag", kSaSubMounting, read); }
int CL1SetupAccess::GetDirection(bool read) {
    return GetFlag("confDirectionFlag", kSaSubDirection, read);
}
int CL1SetupAccess::GetUiLanguage(bool read) { return GetFlag("UI Language", kSaSubLanguage, read); }

bool CL1SetupAccess::SetServiceType(int value, bool write) {
    return SetFlag("confServiceFlag", kSaSubService, value, write);
}
bool CL1SetupAccess::SetMounting(int value, bool write) {
    return SetFlag("confMountingFlag", kSaSubMounting, value, write);
}
bool CL1SetupAccess::SetDirection(int value, bool write) {
    return SetFlag("confDirectionFlag", kSaSubDirection, value, write);
}
bool CL1SetupAccess::SetUiLanguage(int value, bool write) {
    return SetFlag("UI Language", kSaSubLanguage, value, write);
}

bool CL1SetupAccess::GetLevelSg(float* cal, float* ser, bool read) {
    if (read) {
        Send(kSaCmdReadSg, kSaSubLevelSg);
        Send(kSaCmdReadSg, kSaSubServiceLevelSg);
    }
    *cal = kv::pallas::DeviceFloat("SG_CalLevel");
    *ser = kv::pallas::DeviceFloat("SG_SerLevel");
    return true;
}

bool CL1SetupAccess::GetInterfaceSg(float* calLow, float* calHigh, float* serLow,
                                    float* serHigh, bool read) {
    if (read) {
        Send(kSaCmdReadSg, kSaSubInterfaceSg);
        Send(kSaCmdReadSg, kSaSubServiceInterfaceSg);
    }
    *calLow = kv::pallas::DeviceFloat("SG_CalInterfaceL");
    *calHigh = kv::pallas::DeviceFloat("SG_CalInterfaceH");
    *serLow = kv::pallas::DeviceFloat("SG_SerInterfaceL");
    *serHigh = kv::pallas::DeviceFloat("SG_SerInterfaceH");
    return true;
}

// The selector stays on the requested output after the call, so later requests that depend on it
// see this choice.
bool CL1SetupAccess::GetOutputRange(float* lrv, float* urv, int selector, bool read) {
    kv::pallas::SetDeviceNumber("AO_type_Selector", selector);
    if (read) {
        Send(kSaCmdReadConfig, kSaSubOutputRange);
    }
    *lrv = kv::pallas::DeviceFloat("Output Current LRV");
    *urv = kv::pallas::DeviceFloat("Output Current URV");
    return true;
}

// Unlike GetOutputRange this does not set AO_type_Selector, so the caller must have it on the
// intended output beforehand.
bool CL1SetupAccess::SetOutputRange(const float* lrv, const float* urv, bool write) {
    if (!IsDeviceMode(kLevelModeSetup, false)) {
        return false;
    }
    kv::pallas::SetDeviceFloat("Output Current LRV", *lrv);
    kv::pallas::SetDeviceFloat("Output Current URV", *urv);
    if (write) {
        Send(kSaCmdWriteConfig, kSaSubOutputRange);
        CHartDevice* device = CHartDevice::GetInstance(true);
        device->SendCannedCmd("zRead AO1 Current Subrange", &m_block);
        try {
            device->SendCannedCmd("zRead AO0 Current Subrange", &m_block);
        } catch (CKvHartException& error) {
            // A transmitter without the second output refuses its selector: the written range
            // has been read back already, so that refusal is no failure of the write.
            if (m_block.m_Status != 1 || (m_block.m_RspWord >> 8 & 0xFF) != kSaRcInvalidSelection) {
                throw;
            }
            error.SetReported(true);
        }
    }
    return true;
}

// Writes the calibration SG and then the service SG as two requests. The check runs once after
// both, so it judges the response of the second one. If it fails, false is returned although both
// requests have gone out.
bool CL1SetupAccess::SetLevelSg(const float* cal, const float* ser, bool write, bool check) {
    if (!IsDeviceMode(kLevelModeSetup, false)) {
        return false;
    }
    kv::pallas::SetDeviceFloat("SG_CalLevel", *cal);
    kv::pallas::SetDeviceFloat("SG_SerLevel", *ser);
    if (write) {
        Send(kSaCmdWriteSg, kSaSubLevelSg);
        Send(kSaCmdWriteSg, kSaSubServiceLevelSg);
        if (check && !CheckRecalculatedSg()) {
            return false;
        }
    }
    return true;
}

bool CL1SetupAccess::SetInterfaceSg(const float* calLow, const float* calHigh,
                                    const float* serLow, const float* serHigh, bool write,
                                    bool check) {
    if (!IsDeviceMode(kLevelModeSetup, false)) {
        return false;
    }
    kv::pallas::SetDeviceFloat("SG_CalInterfaceL", *calLow);
    kv::pallas::SetDeviceFloat("SG_CalInterfaceH", *calHigh);
    kv::pallas::SetDeviceFloat("SG_SerInterfaceL", *serLow);
    kv::pallas::SetDeviceFloat("SG_SerInterfaceH", *serHigh);
    if (write) {
        Send(kSaCmdWriteSg, kSaSubInterfaceSg);
        Send(kSaCmdWriteSg, kSaSubServiceInterfaceSg);
        if (check && !CheckRecalculatedSg()) {
            return false;
        }
    }
    return true;
}

void CL1SetupAccess::ReadTagData() {
    Send(kSaCmdReadTag);
    Send(kSaCmdReadMessage);
    Send(kSaCmdReadAssembly);
}
// These four take no values: they send what the device variables hold, so the caller must fill
// those first.
void CL1SetupAccess::WriteTagDescriptor() { Send(kSaCmdWriteTag); }
void CL1SetupAccess::WriteMessage() { Send(kSaCmdWriteMessage); }
void CL1SetupAccess::WriteAssemblyNumber() { Send(kSaCmdWriteAssembly); }
void CL1SetupAccess::WritePollingAddress() { Send(kSaCmdWritePolling); }

// Stricter than SetLevelSg: the device must also be idle, and it is switched to the level service
// before the SG goes out.
bool CL1SetupAccess::WriteLevelSgPair(float cal, float ser) {
    if (!IsDeviceMode(kLevelModeSetup, false)) {
        return false;
    }
    if (!IsDeviceIdle()) {
        LevelMessageBox(std::string(kSetupBusyText), MB_OK | MB_ICONERROR);
        return false;
    }
    SetServiceType(kLevelServiceLevel, true);
    // Reading the type back confirms that the device accepted the switch. If not, the SG is never
    // sent, and no box is shown here.
    if (GetServiceType(true) != kLevelServiceLevel) {
        return false;
    }
    // With `write` off this only fills the variables. The request below then sends the calibration
    // pair alone, without the service SG that SetLevelSg would add.
    SetLevelSg(&cal, &ser, false, false);
    Send(kSaCmdWriteSg, kSaSubLevelSg);
    return true;
}

bool CL1SetupAccess::WriteInterfaceSgPair(float calLow, float calHigh, float serLow,
                                          float serHigh) {
    if (!IsDeviceMode(kLevelModeSetup, false)) {
        return false;
    }
    if (!IsDeviceIdle()) {
        LevelMessageBox(std::string(kSetupBusyText), MB_OK | MB_ICONERROR);
        return false;
    }
    // Same order as for the level pair: the service must be interface, confirmed by a read, before
    // the interface SG is sent.
    SetServiceType(kLevelServiceInterface, true);
    if (GetServiceType(true) != kLevelServiceInterface) {
        return false;
    }
    SetInterfaceSg(&calLow, &calHigh, &serLow, &serHigh, false, false);
    Send(kSaCmdWriteSg, kSaSubInterfaceSg);
    return true;
}

bool CL1SetupAccess::SetLowerRangeHere() { return SetRangeHere(false); }
bool CL1SetupAccess::SetUpperRangeHere() { return SetRangeHere(true); }

// Takes the present level as the lower or upper range end. For the two SG-based services the user
// confirms first and the SG held in the variables is sent again. Other service types go straight
// to the range request.
bool CL1SetupAccess::SetRangeHere(bool upper) {
    if (!IsDeviceMode(kLevelModeSetup, false)) {
        return false;
    }
    if (upper) {
        // SPAN writes the service type it holds before it reads it back.
        Send(kSaCmdWriteConfig, kSaSubService);
    }
    const int service = GetServiceType(true);
    if (service == kLevelServiceLevel || service == kLevelServiceInterface) {
        const bool level = service == kLevelServiceLevel;
        // For example, an interface service with `upper` set asks sLCAL004, and a level service
        // without it asks sLCAL001.
        const char* question = level ? (upper ? "sLCAL002" : "sLCAL001")
                                     : (upper ? "sLCAL004" : "sLCAL003");
        if (LevelMessageBox(SaText(question), MB_OKCANCEL | MB_ICONWARNING) != IDOK) {
            return false;
        }
        Send(kSaCmdWriteSg, level ? kSaSubLevelSg : kSaSubInterfaceSg);
    }
    // The range request's failure is reported by the check below, by its response text.
    m_block.SetThrowOnError(false);
    try {
        Send(upper ? kSaCmdSetUpper : kSaCmdSetLower);
    } catch (...) {
        // The block is shared by every later request, so throwing must be switched back on along
        // this path too, or later failures would go unraised.
        m_block.SetThrowOnError(true);
        throw;
    }
    m_block.SetThrowOnError(true);
    if (!CheckRecalculatedSg()) {
        return false;
    }
    // Sent only once the new range has passed the check.
    Send(kSaCmdAfterRange);
    return true;
}

bool CL1SetupAccess::IsRawRangeValid(const float* numerator, const float* denominator) {
    Send(kSaCmdReadRanges);
    return RawRangeValid(kv::pallas::DeviceSigned32("CalibURV"),
                         kv::pallas::DeviceSigned32("CalibLRV"), *numerator, *denominator);
}

// A failed search puts nothing back: the device keeps the last intermediate pair that was written.
bool CL1SetupAccess::FindValidSgPair(const float* cal, const float* ser) {
    int written = 0;
    if (SearchSgPair(*cal, *ser, false, written, 0)) {
        return true;
    }
    LevelMessageBox(std::string(kSetupSgSearchFailedText), MB_OK | MB_ICONERROR);
    return false;
}

// One search for the pair (cal, ser) from the device's present pair; `intermediate` marks a
// midpoint pair, whose writes count against the bound.
bool CL1SetupAccess::SearchSgPair(float cal, float ser, bool intermediate, int& written,
                                  int depth) {
    float presentCal = 0.0F;
    float presentSer = 0.0F;
    // Read from the device on each call, because a midpoint written by a nested call has moved the
    // starting pair.
    GetLevelSg(&presentCal, &presentSer, true);
    // One read of the calibrated ranges serves the step's three tests: nothing between them
    // changes the device's ranges.
    Send(kSaCmdReadRanges);
    const std::int32_t urv = kv::pallas::DeviceSigned32("CalibURV");
    const std::int32_t lrv = kv::pallas::DeviceSigned32("CalibLRV");
    // The target must be valid by itself and also when either of its values is combined with the
    // other present one. A present calibration SG of 0 fails here, as it would be a denominator.
    if (RawRangeValid(urv, lrv, ser, cal) && RawRangeValid(urv, lrv, ser, presentCal) &&
        RawRangeValid(urv, lrv, presentSer, cal)) {
        if (intermediate) {
            // `written` is shared by the whole recursion, so the bound covers all midpoints of one
            // search. The final target is not counted.
            if (written >= kMaxSgIntermediatePairs) {
                return false;
            }
            ++written;
        }
        return SetLevelSg(&cal, &ser, true, false);
    }
    // From 1.0 / 1.0 towards 0.8 / 1.2 the first midpoint is 0.9 / 1.1. If that is still too far,
    // the nested call halves again to 0.95 / 1.05.
    const float midCal = presentCal + (cal - presentCal) * 0.5F;
    const float midSer = presentSer + (ser - presentSer) * 0.5F;
    // Stops once halving no longer moves either float, which also covers a target equal to the
    // present pair that fails the tests.
    if ((midCal == presentCal && midSer == presentSer) || depth >= kSaMaxSgSearchDepth) {
        return false;
    }
    kv::devframework::FrameworkLog(kLogInfo3, kSetupSgTraceFormat, static_cast<double>(midCal),
                                   static_cast<double>(midSer));
    if (!SearchSgPair(midCal, midSer, true, written, depth + 1)) {
        return false;
    }
    // Tries the same target again from the nearer pair. The depth stays as it was because it
    // counts halvings, not retries. The retries end because each one follows at least one counted
    // midpoint write.
    return SearchSgPair(cal, ser, intermediate, written, depth);
}

}  // namespace kv::level38900
