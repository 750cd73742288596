#pragma once
// The model of Orlent JVp4000's Configure page: Orlent Pallas's legacy positioner fields, shown,
// with the positioner's rules (a value behind a switched-off box takes no part in the change
// check, time 1 from 1 s, time 2 at least 20 s, the limit protection only loaded), its load
// from the device variables, the configuration read from the device, the custom curve's edit
// and what the page shows besides the fields (language, air action, the valve ends).
//
// The polling address is written only when it differs from the connection's: over a connection
// without a polling-address switch (the PRM host, the HART server) that byte is 0, and writing
// it would move a multidrop device to address 0. UI thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "configure/CustomCurve.h"
#include "configure/LegacyFields.h"

namespace kv::jvp4000 {

// What the page shows besides the shared fields.
struct JvpConfigureExtras {
    int language = 0;  // the line of sHC301
    std::string languageText;
    int airAction = 0;  // 0 "Air-to-Open" ("Air Action" not 0), 1 "Air-to-Close"
    int acting = 1;     // 0 "Single Acting" (bit 0x02 of "OptionConfig" element 1), 1 "Double"
    std::string lowEnd;   // the valve's end at the low input signal
    std::string highEnd;  // and at the high one
};

inline constexpr int kLockLocalUiButton = 1352;

class JvpConfigureFields : public kv::pallas::LegacyFields {
public:
    JvpConfigureFields();

    JvpConfigureExtras& Extras() { return m_extras; }
    const JvpConfigureExtras& Extras() const { return m_extras; }

    // The page's window is there: the controls enabled by `editEnabled`, the values loaded, the
    // curve's points kept for a discard, and the hidden edits at their defaults.
    void Initialise(bool editEnabled);
    // The device variables into the fields; the change flags cleared and the curve kept as the
    // one the page compares an edit with. An element "OptionConfig" or "Date" lacks counts as 0.
    void LoadDeviceValues();
    // The configuration read from the device; the first failure ends it with its status text
    // (error box) and 0.
    int ReadFromDevice();
    // "Custom": `edit` runs the curve editor on "Charact Xpoint"/"Charact Ypoint"; confirmed
    // points become the working curve, and the page counts as changed when they differ from the
    // curve of the last load.
    void OnCustom(const std::function<kv::pallas::CurveEditResult()>& edit);
    // "Update Configured Data" is greyed while editing is off in setup mode.
    bool UpdateConfiguredDataGreyed() const;

    bool ControlEnabled(int id) const override;

protected:
    float StoredTime2(float time2) const override;
    void StoreProgramValues() override;
    int ComparedPollingAddress() const override;
    bool SendsPollingAddress() const override;

private:
    JvpConfigureExtras m_extras;
    // The working curve at the last load.
    std::array<std::uint8_t, 20> m_savedCurve{};
};

// The language byte bound to the server's "Language".
std::uint8_t& BoundLanguage();

}  // namespace kv::jvp4000
