#pragma once
// The Calibration Tools page of Orlent GLMX without widgets: the loop driven to 4 mA, 20 mA or a
// chosen current (40), the output trims against an outside meter (45, 46), and the coupling
// monitor: while its lamp is lit, timer 6 reads the raw level data (170) and shows the smoothed
// level's offset from mid-scale. Every command looks at its reply and names a refusal in a box.
// The widgets and the timer are behind GlmxCalToolsView. UI thread only; the commands wait.

#include <chrono>
#include <cstdint>
#include <string>

namespace kv::glmx {

struct GlmxTagData;

inline constexpr int kCouplingTimer = 6;
// The monitor's period from the button, and after the page becomes active again.
inline constexpr std::chrono::milliseconds kCouplingPeriod{1500};
inline constexpr std::chrono::milliseconds kCouplingResumePeriod{1000};
// The loop currents Set Current accepts (mA).
inline constexpr float kMinSetCurrent = 3.6f;
inline constexpr float kMaxSetCurrent = 23.0f;

// The coupling reading of a smoothed level count: its offset from mid-scale (1048560) in
// percent of 20971.2 counts, "%.2f".
std::string CouplingText(std::int32_t smoothedLevel);

struct GlmxCalToolsEntries {
    float fourMaReading = 0.0f;    // 1100
    float twentyMaReading = 0.0f;  // 1101
    float current = 0.0f;          // 1290
    friend bool operator==(const GlmxCalToolsEntries&, const GlmxCalToolsEntries&) = default;
};

class GlmxCalToolsView {
public:
    virtual ~GlmxCalToolsView() = default;
    // The fields into `entries`; false when an entry was refused (the field told the user).
    virtual bool TakeEntries(GlmxCalToolsEntries& entries) = 0;
    virtual void ShowEntries(const GlmxCalToolsEntries& entries) = 0;
    virtual void ShowEnables(bool editing) = 0;
    virtual void ShowTagData(const GlmxTagData& data) = 0;
    virtual void ShowCoupling(const std::string& text) = 0;
    virtual void ShowLamp(bool lit) = 0;
    virtual void SetTimer(int id, std::chrono::milliseconds period) = 0;
    virtual void KillTimer(int id) = 0;
};

class GlmxCalToolsModel {
public:
    explicit GlmxCalToolsModel(GlmxCalToolsView& view);

    void OnInitDialog();
    void EnableControls(bool editing);
    void ReadInfoFields();
    bool ValidateEntries();
    // Ends a fixed loop current (40 with 0 mA) and the coupling monitor.
    void StopFixedCurrent();
    // Back to the page's starting state: the coupling monitor off.
    void ResetTools();

    void OnFourMa();
    void OnTwentyMa();
    void OnSetZero();
    void OnSetGain();
    void OnSetCurrent();
    void OnCouplingMethod();
    void OnTimer();
    void OnSetActive();
    bool OnKillActive();

    bool CouplingOn() const { return m_couplingOn; }
    const GlmxCalToolsEntries& Entries() const { return m_entries; }
    const std::string& Coupling() const { return m_coupling; }
    bool Initialised() const { return m_initialised; }

private:
    // Fixes the loop at `current` (40); true when the transmitter took it.
    static bool FixCurrent(float current);
    static void Trim(int command, float measured);
    void Show();
    void CouplingOff();

    GlmxCalToolsView& m_view;
    GlmxCalToolsEntries m_entries;
    std::string m_coupling;
    bool m_couplingOn = false;
    bool m_initialised = false;
    bool m_editing = false;
};

}  // namespace kv::glmx
