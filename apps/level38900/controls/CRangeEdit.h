#pragma once
// The numeric entry fields: a line edit that keeps a number of the shape it was given (at most
// so many whole digits and decimal places, a minus sign in front when allowed). Typing, Backspace,
// Delete, paste, cut, clear and every text set into it pass the filter (NumericEntry.h), so the
// data exchange always reads a well-formed number. The minus sign is the first character of the
// locale's negative sign. It shows no message. UI thread only.

#include <QLineEdit>

#include "controls/NumericEntry.h"

namespace kv::level38900 {

class CRangeEdit : public QLineEdit {
    Q_OBJECT

public:
    // A negative count of whole digits: its absolute value, without the minus sign.
    CRangeEdit(int maxWholeDigits, int maxDecimals, QWidget* parent = nullptr);

    // |n| whole digits; n < 0 refuses the minus sign, n >= 0 allows it. The text is filtered
    // again when the shape changed.
    void SetMaxDigits(int n);
    void SetDecimals(int n);
    void AllowNegative(bool allow);
    const NumericShape& Shape() const { return m_shape; }

    // The current text through the filter.
    QString GetValidText() const;
    // Sets `text` through the filter.
    void SetNumericText(const QString& text);

    void Cut();
    void Paste();
    void Clear();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Show(const NumericEditState& state);
    NumericEditState Current() const;
    void SetShape(const NumericShape& shape);
    // Any text that did not come through the filter (a program's setText, the context menu).
    void OnTextChanged(const QString& text);

    NumericShape m_shape;
    bool m_showing = false;
};

// Whole numbers only.
class CRangeIntEdit : public CRangeEdit {
    Q_OBJECT

public:
    explicit CRangeIntEdit(int maxWholeDigits, QWidget* parent = nullptr)
        : CRangeEdit(maxWholeDigits, 0, parent) {}
};

}  // namespace kv::level38900
