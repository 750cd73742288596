#pragma once
// The Live Tuning Wizard over LiveTuningWizardModel: P, I, D and Padj of the device, Apply
// enabled while they differ from it; Apply checks, writes in setup mode and closes on success,
// Cancel writes nothing. F1 opens the caller's help topic. UI thread only.

#include <array>
#include <functional>
#include <optional>

#include "dialogs/DialogBase.h"
#include "positioner/LiveTuningModel.h"

class QLineEdit;
class QPushButton;

namespace kv::appkit {

struct LiveTuningWizardOptions {
    int helpTopic = 162;
    std::function<void(int topic)> showHelp;
};

class CLiveTuningWizardDlg : public kv::dialogs::DialogBase {
    Q_OBJECT

public:
    static constexpr int IDD = 207;
    static constexpr std::array<int, 4> kIdEdits{1080, 1081, 1082, 1083};  // P, I, D, Padj

    CLiveTuningWizardDlg(LiveTuningDevice& device, LiveTuningWizardOptions options,
                         QWidget* parent = nullptr, LiveTuningRules rules = {});

    bool Modified() const { return m_modified; }
    void OnChange1082();
    void OnChange1083();

protected:
    void OnInitDialog() override;
    void OnOK() override;

private:
    std::optional<LiveTuningEntries> ReadEntries() const;

    LiveTuningWizardModel m_model;
    LiveTuningWizardOptions m_options;
    std::array<QLineEdit*, 4> m_edits{};
    QPushButton* m_apply;
    bool m_modified = false;
};

}  // namespace kv::appkit
