#pragma once
// The Change Mode dialog: "Choose Mode" with Normal, Manual and Setup, enabled and selected as
// ModeChoices says; OK gives the chosen device mode, Cancel kNoMode. F1 opens the application's
// topic when it has one (helpTopic 0: none). UI thread only.

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "dialogs/ChangeModeModel.h"

class QRadioButton;

namespace kv::appkit {

struct ChangeModeOptions {
    int helpTopic = 0;
    std::function<void(int topic)> showHelp;
    // Asked at OK with the chosen mode (kNoMode for none); false keeps the dialog open.
    std::function<bool(int mode)> confirm;
};

// One radio of a program whose modes differ from Normal, Manual and Setup.
struct ModeRadio {
    std::string text;
    std::string objectName;
    int mode = kNoMode;  // the device mode the radio stands for
    bool enabled = true;
};

class CChangeModeDlg : public QDialog {
    Q_OBJECT

public:
    CChangeModeDlg(const ModeChoices& choices, ChangeModeOptions options, QWidget* parent = nullptr,
                   const ModeRadioSet& radios = {});
    // The program's own radios, `selection` checked (kNoSelection: none).
    CChangeModeDlg(const std::vector<ModeRadio>& radios, int selection, ChangeModeOptions options,
                   QWidget* parent = nullptr);

    // The device mode of the choice after OK; kNoMode after Cancel or without a choice.
    int ChosenMode() const { return m_chosenMode; }
    QRadioButton* Radio(int index) const { return m_radios.at(static_cast<std::size_t>(index)); }

    void accept() override;
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::vector<QRadioButton*> m_radios;
    std::vector<int> m_modes;
    ChangeModeOptions m_options;
    int m_chosenMode = kNoMode;
};

// Runs the dialog modally over `parent`; the chosen mode, kNoMode when cancelled.
int ChooseMode(const ModeChoices& choices, ChangeModeOptions options, QWidget* parent,
               const ModeRadioSet& radios = {});
int ChooseMode(const std::vector<ModeRadio>& radios, int selection, ChangeModeOptions options,
               QWidget* parent);

}  // namespace kv::appkit
