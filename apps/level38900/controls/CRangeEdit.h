#pragma once
// The numeric entry fields: a line edit that keeps a number of the shape it was given (at most
// so many whole digits and decimal places, a minus sign in front when allowed). Typing, Backspace,
// Delete, paste, cut, clear and every text set into it pass the filter (NumericEntry.h), so the
// data exchange always reads a well-formed number. The minus sign is the first character of the
// locale's negative sign. It shows no message. The filter can also be attached to a line edit
// that another dialog made (NumericEditFilter). UI thread only.

#include <QLineEdit>
#include <QObject>

#include "controls/NumericEntry.h"

namespace kv::level38900 {

// The filter of one line edit; a child of the edit, so it goes with it.
class NumericEditFilter : public QObject {
    Q_OBJECT

public:
    // A negative count of whole digits: its absolute value, without the minus sign.
    NumericEditFilter(QLineEdit& edit, int maxWholeDigits, int maxDecimals);

    // |n| whole digits; n < 0 refuses the minus sign, n >= 0 allows it. The text is filtered
    // again when the shape changed.
    void SetMaxDigits(int n);
    void SetDecimals(int n);
    void AllowNegative(bool allow);
    const NumericShape& Shape() const { return m_shape; }

    QString GetValidText() const;
    void Cut();
    void Paste();
    void Clear();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // True when the key was handled here.
    bool OnKey(const QKeyEvent& key);
    void Show(const NumericEditState& state);
    NumericEditState Current() const;
    void SetShape(const NumericShape& shape);
    // Any text that did not come through the filter (a program's setText, the context menu).
    void OnTextChanged(const QString& text);

    QLineEdit& m_edit;
    NumericShape m_shape;
    bool m_showing = false;
};

class CRangeEdit : public QLineEdit {
    Q_OBJECT

public:
    // A negative count of whole digits: its absolute value, without the minus sign.
    CRangeEdit(int maxWholeDigits, int maxDecimals, QWidget* parent = nullptr);

    void SetMaxDigits(int n) { m_filter->SetMaxDigits(n); }
    void SetDecimals(int n) { m_filter->SetDecimals(n); }
    void AllowNegative(bool allow) { m_filter->AllowNegative(allow); }
    const NumericShape& Shape() const { return m_filter->Shape(); }

    // The current text through the filter.
    QString GetValidText() const { return m_filter->GetValidText(); }
    // Sets `text` through the filter.
    void SetNumericText(const QString& text) { setText(text); }

    void Cut() { m_filter->Cut(); }
    void Paste() { m_filter->Paste(); }
    void Clear() { m_filter->Clear(); }

private:
    NumericEditFilter* m_filter;
};

// Whole numbers only.
class CRangeIntEdit : public CRangeEdit {
    Q_OBJECT

public:
    explicit CRangeIntEdit(int maxWholeDigits, QWidget* parent = nullptr)
        : CRangeEdit(maxWholeDigits, 0, parent) {}
};

}  // namespace kv::level38900
