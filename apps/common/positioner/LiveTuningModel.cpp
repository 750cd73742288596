/*
 * Keeps the live-tuning settings in step between the settings file and one application-wide state,
 * and checks and writes the wizard's PID entries. The settings model saves both keys before it
 * changes the state. The wizard compares entries with the device values read anew in each check,
 * and Apply then runs in a fixed order: checks, setup mode, write, store, normal mode. The wizard
 * does not consult the application-wide state; its change limit comes from the rules given at
 * construction.
 */
#include "positioner/LiveTuningModel.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/rc/ProgramTexts.h"
#include "server/StartupSettings.h"
#include "kv/platform/ProfileFile.h"

namespace kv::appkit {

namespace {

constexpr char kLiveTuningSettingKey[] = "Live Tuning";
constexpr char kMaxChangeKey[] = "Max Change";
constexpr char kLiveTuningOn[] = "ON";
constexpr char kLiveTuningOff[] = "OFF";
constexpr unsigned kHighestMaxChange = 100;

// Commands of the write: the PID set into the positioner's working memory, then its store.
constexpr int kWritePidCommand = 165;
constexpr int kStorePidCommand = 173;
constexpr auto kStoreSettle = std::chrono::milliseconds{500};

// A new value may be at most this many times the old one, and at least the old one divided by
// it; from 0 it may go up to kChangeFromZero.
constexpr int kChangeFactor = 4;
constexpr int kChangeFromZero = 10;

struct LiveCheck {
    int low, high;
    const char* symbol;
    const char* tooMuch;
};
constexpr LiveCheck kLiveP{0, 5000, "sCL2_3", "\"P\" has been changed too much"};
constexpr LiveCheck kLiveI{0, 1000, "sCL2_4", "\"I\" has been changed too much"};
constexpr LiveCheck kLiveD{0, 200, "sCL2_5", "\"D\" has been changed too much"};
// A null tooMuch exempts PADJ from the step rule; its range and the optional change limit still
// apply.
constexpr LiveCheck kLivePadj{-3000, 3000, "sCL2_6", nullptr};
constexpr int kLowestLiveGain = 10;

bool ChangedTooMuch(int value, int before) {
    // The factor would allow no increase from 0, hence the separate limit.
    if (before == 0) {
        return value > kChangeFromZero;
    }
    // The division is an integer one: from 10 the values 2 to 40 pass, and from 3 the lower bound
    // is 0.
    return value > kChangeFactor * before || value < before / kChangeFactor;
}

// Every parameter within `percent` of its device value.
bool WithinChangeLimit(const LiveTuningEntries& e, const LiveTuningEntries& before, int percent) {
    const double share = percent * 0.01;
    const std::pair<int, int> pairs[] = {
        {e.p, before.p}, {e.i, before.i}, {e.d, before.d}, {e.padj, before.padj}};
    return std::ranges::all_of(pairs, [share](const std::pair<int, int>& p) {
        // With 20 percent, 50 may become 40 to 60. The absolute values make this work for a
        // negative PADJ too: -100 may become -120 to -80. From 0 no change passes.
        return std::abs(share * p.second) >= std::abs(p.second - p.first);
    });
}

bool MaxChangeAllowed(int value) {
    // As unsigned, a negative value becomes very large, so one comparison refuses it along with
    // those above 100; 1 to 100 pass.
    return value != 0 && static_cast<unsigned>(value) <= kHighestMaxChange;
}

}  // namespace

LiveTuningSettings& ApplicationLiveTuning() {
    // Created on the first call and shared by all callers, who can change it through the
    // reference.
    static LiveTuningSettings state;
    return state;
}

LiveTuningSettings ReadLiveTuningSettings(const std::filesystem::path& file,
                                          const std::string& section) {
    LiveTuningSettings settings;
    settings.enabled = kv::platform::GetPrivateProfileString(section, kLiveTuningSettingKey,
                                                             kLiveTuningOff, file) == kLiveTuningOn;
    const int stored =
        kv::platform::GetPrivateProfileInt(section, kMaxChangeKey, kDefaultMaxChange, file);
    if (stored == 0) {
        settings.maxChange = kDefaultMaxChange;
    } else if (static_cast<unsigned>(stored) > kHighestMaxChange) {
        settings.maxChange = static_cast<int>(kHighestMaxChange);
    } else {
        settings.maxChange = stored;
    }
    return settings;
}

LiveTuningSettingsModel::LiveTuningSettingsModel(std::filesystem::path file, std::string section)
    : m_file(std::move(file)), m_section(std::move(section)) {}

LiveTuningSettings LiveTuningSettingsModel::Load() {
    ApplicationLiveTuning() = ReadLiveTuningSettings(m_file, m_section);
    return ApplicationLiveTuning();
}

std::optional<std::string> LiveTuningSettingsModel::Apply(const LiveTuningSettings& entered) {
    if (!MaxChangeAllowed(entered.maxChange)) {
        return std::string(kMaxChangeRangeText);
    }
    const std::string maxChange = std::to_string(entered.maxChange);
    // A settings file that cannot be written keeps the dialog open: the state would otherwise
    // claim a setting that the next start does not find.
    if (!kv::platform::WritePrivateProfileString(m_section.c_str(), kLiveTuningSettingKey,
                                                 entered.enabled ? kLiveTuningOn : kLiveTuningOff,
                                                 m_file) ||
        !kv::platform::WritePrivateProfileString(m_section.c_str(), kMaxChangeKey,
                                                 maxChange.c_str(), m_file)) {
        return "The live tuning settings could not be saved to " + m_file.string() + ".";
    }
    // Reached after both writes succeeded, so the state never runs ahead of the file.
    ApplicationLiveTuning() = entered;
    return std::nullopt;
}

LiveTuningEntries LiveTuningWizardModel::DeviceValues() {
    return {static_cast<int>(m_device.Get("PIDData P")), TuningByte(m_device.Get("PIDData I")),
            TuningByte(m_device.Get("PIDData D")), static_cast<int>(m_device.Get("PIDData PADJ"))};
}

bool LiveTuningWizardModel::IsChanged(const std::optional<LiveTuningEntries>& entries) {
    return !entries || *entries != DeviceValues();
}

std::optional<TuningCheckFailure> LiveTuningWizardModel::Validate(const LiveTuningEntries& e) {
    const LiveTuningEntries before = DeviceValues();
    const std::pair<int, int> checked[] = {
        {e.p, before.p}, {e.i, before.i}, {e.d, before.d}, {e.padj, before.padj}};
    // Paired by index with the values above; both lists must keep the same order, which also
    // decides the failure reported first.
    const LiveCheck* checks[] = {&kLiveP, &kLiveI, &kLiveD, &kLivePadj};
    for (std::size_t n = 0; n < std::size(checks); ++n) {
        const auto [value, old] = checked[n];
        if (value < checks[n]->low || value > checks[n]->high) {
            return TuningCheckFailure{checks[n]->symbol};
        }
        if (checks[n]->tooMuch != nullptr && ChangedTooMuch(value, old)) {
            return TuningCheckFailure{nullptr, checks[n]->tooMuch};
        }
    }
    // Both values can be in range and still fail together: P 100 with PADJ -95 gives 5.
    if (e.p + e.padj < kLowestLiveGain) {
        return TuningCheckFailure{"sCL2_18"};
    }
    // This can be stricter than the step rule: P from 100 to 130 passes that one but fails a limit
    // of 20 percent.
    if (m_rules.maxChange && !WithinChangeLimit(e, before, *m_rules.maxChange)) {
        return TuningCheckFailure{nullptr, kLiveTuningChangeLimitText};
    }
    return std::nullopt;
}

std::string LiveTuningWizardModel::FailureText(const TuningCheckFailure& failure) const {
    if (failure.symbol != nullptr) {
        return std::string(kv::rc::ProgramText(failure.symbol));
    }
    // This fixed text is a format that needs the percent and turns "%%" into "%"; other fixed
    // texts are returned unchanged.
    if (failure.fixedText == kLiveTuningChangeLimitText) {
        return kv::hartcmds::StringPrintf(kLiveTuningChangeLimitText, m_rules.maxChange.value_or(0));
    }
    return failure.fixedText;
}

LiveTuningWizardModel::ApplyResult LiveTuningWizardModel::Apply(const LiveTuningEntries& entries,
                                                                std::string& message) {
    message.clear();
    // This check and the next read the same PIDData variables that the Set calls below write, so
    // both must come first. Neither result sets a message; the caller gets the reason for a
    // refusal from Validate and FailureText.
    if (Validate(entries)) {
        return ApplyResult::Refused;
    }
    if (!IsChanged(entries)) {
        return ApplyResult::Unchanged;
    }
    // Nothing has been set or sent yet when this fails, so the entries are not written.
    if (!m_device.EnsureSetupMode()) {
        message = kLiveTuningSaveFailed;
        return ApplyResult::Failed;
    }
    m_device.Set("PIDData D", entries.d);
    m_device.Set("PIDData I", entries.i);
    m_device.Set("PIDData P", entries.p);
    m_device.Set("PIDData PADJ", entries.padj);
    m_device.Set("Bumpless Required", 0);
    // The results are collected and judged after EnsureNormalMode, so a refused write does not
    // skip the return from setup mode.
    const bool written = m_device.SendCommand(kWritePidCommand);
    m_device.PostProcess(kStorePidCommand);
    const bool stored = m_device.SendCommand(kStorePidCommand);
    // Gives the store command time to settle before the next write or the mode change.
    m_device.Pause(kStoreSettle);
    // Starts as true so that a skipped second write does not count as a failure.
    bool restored = true;
    // A first write the device did not take left its bumpless setting as it was: nothing to put
    // back, and a second write must not carry the new values after a failure was told.
    if (m_rules.restoreBumpless && written) {
        m_device.Set("Bumpless Required", 1);
        restored = m_device.SendCommand(kWritePidCommand);
    }
    m_device.EnsureNormalMode();
    // A write the device refused is no success: the user keeps the entries and may try again.
    if (!written || !stored || !restored) {
        message = kLiveTuningSaveFailed;
        return ApplyResult::Failed;
    }
    message = kLiveTuningDone;
    return ApplyResult::Done;
}

}  // namespace kv::appkit
