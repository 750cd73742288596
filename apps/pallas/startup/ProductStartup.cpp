/*
 * Narrows the start-up to exactly one maker and type pair, and passes false so that the
 * live-tuning keys are skipped.
 */
#include "startup/ProductStartup.h"

#include "settings/ProductSettings.h"

namespace kv::pallas {

bool ProductStartup::IsServedDevice(std::uint8_t mfgId, std::uint8_t deviceType) const {
    return mfgId == m_identity.mfgId && deviceType == m_identity.deviceType;
}

StartupSettings ProductStartup::ReadSettings() const {
    return ReadStartupSettings(kv::devframework::GetSettingsPath(), false);
}

}  // namespace kv::pallas
