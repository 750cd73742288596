#pragma once
// The "Burst Mode Control" dialog: shows the device's tag and lets the user pick burst mode off
// or the command to burst. The choices a device's command revision lacks are disabled. The
// caller writes the choice (BurstModeControl). UI thread only.

#include <QDialog>
#include <string>

class QButtonGroup;
class QLabel;

class CBurst : public QDialog {
    Q_OBJECT

public:
    static constexpr int kDialogId = 179;
    static constexpr int kTagControl = 1058;
    static constexpr int kFirstChoiceControl = 1260;

    // `choice` is preselected (kNoBurstChoice: none); `commandRevision` decides whether the
    // commands 9 and 33 are offered.
    CBurst(const std::string& tag, int choice, int commandRevision, QWidget* parent = nullptr);

    // The chosen button, or kNoBurstChoice.
    int Choice() const;

private:
    void OnInitDialog(int commandRevision);

    QLabel* m_tag = nullptr;
    QButtonGroup* m_choices = nullptr;
};
