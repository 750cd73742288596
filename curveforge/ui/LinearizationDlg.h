#pragma once
// "Custom Linearization Dialog": the user describes a simple or compound lever linkage and OK
// computes the characterization curve for it (LeverCurve). Range and linkage errors are shown
// with the caller's caption and leave the dialog open with the typed values. UI thread only.

#include <QDialog>
#include <string>

#include "LeverCurve.h"

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QRadioButton;

namespace kv::curveforge {

class LinearizationDlg final : public QDialog {
    Q_OBJECT

public:
    explicit LinearizationDlg(QWidget* parent = nullptr);

    void SetCaption(std::string caption) { m_caption = std::move(caption); }
    // The computed curve after OK; zero before.
    const LeverResult& Result() const { return m_result; }

private:
    QWidget* BuildPictures();
    QWidget* BuildSelectors();
    QWidget* BuildParameters();
    void OnLeverType();
    void OnCalculate();
    bool ReadCells(LeverInput& input);
    void Show(const std::string& text);

    std::string m_caption = "Orlent JVp4000";
    LeverResult m_result{};
    QButtonGroup* m_leverType = nullptr;
    QButtonGroup* m_linkSide = nullptr;
    QComboBox* m_unit = nullptr;
    QLineEdit* m_stroke = nullptr;
    QLineEdit* m_lever1 = nullptr;
    QLineEdit* m_horizontal = nullptr;
    QLineEdit* m_lever2 = nullptr;
    QLineEdit* m_offset = nullptr;
    QRadioButton* m_above = nullptr;
    QRadioButton* m_below = nullptr;
};

}  // namespace kv::curveforge
