/*
 * Reads two timings from a settings file, passes each to the HART server and writes it back.
 * ApplyHartTimings checks the server pointer first and turns failures into false or an exception;
 * ApplyOne does the work for one key.
 */
#include "io/CInitKvHartComm.h"

#include <utility>

#include "kv/hartcmds/support/CKvHartException.h"
#include "kv/platform/KvComError.h"
#include "kv/platform/ProfileFile.h"

namespace {

constexpr const char* kHartSection = "HART";
constexpr const char* kDelay21Key = "DELAY21";
constexpr const char* kSlaveTimeOutKey = "STO";
constexpr int kDefaultDelay21 = 4000;        // 100 us units: 400 ms
constexpr int kDefaultSlaveTimeOut = 10000;  // 100 us units: 1 s
constexpr int kNoInterfaceCode = 10022;

}  // namespace

CInitKvHartComm::CInitKvHartComm(IKVHartIO* server, std::string settingsFile)
    : m_SettingsFile(std::move(settingsFile)), m_pHartIO(server) {}

CInitKvHartComm::~CInitKvHartComm() = default;

// A missing key yields the default, which the write-back then puts into the file. The caller must
// have checked the server pointer, since it is used here unchecked. A failed setter throws before
// the write, so the file keeps its old entry.
std::int32_t CInitKvHartComm::ApplyOne(const char* key, int defaultValue,
                                       HRESULT (IKVHartIO::*setter)(int)) {
    const int value =
        kv::platform::GetPrivateProfileInt(kHartSection, key, defaultValue, m_SettingsFile);
    // Only S_OK counts: any other result, S_FALSE included, is a failure of the setter.
    const HRESULT result = (m_pHartIO.Get()->*setter)(value);
    if (result != S_OK) {
        throw KvComError(result);
    }
    // An unwritable settings file is not reported: the server already has the value.
    (void)kv::platform::WritePrivateProfileString(kHartSection, key, std::to_string(value).c_str(),
                                                  m_SettingsFile);
    return value;
}

bool CInitKvHartComm::ApplyHartTimings(bool throwOnError) {
    if (!m_pHartIO) {
        if (throwOnError) {
            CKvHartException missing(kNoInterfaceCode);
            missing.Format("KvHartComm interface pointer not set");
            throw missing;
        }
        return false;
    }
    try {
        // The delay goes first. If the time-out then fails, the delay stays in force and in
        // m_Delay21, while m_SlaveTimeOut keeps its earlier value.
        m_Delay21 = ApplyOne(kDelay21Key, kDefaultDelay21, &IKVHartIO::SetFDMRsp21Delay);
        m_SlaveTimeOut =
            ApplyOne(kSlaveTimeOutKey, kDefaultSlaveTimeOut, &IKVHartIO::SetSlaveTimeOut);
    } catch (const KvComError&) {
        if (throwOnError) {
            throw;
        }
        return false;
    }
    return true;
}
