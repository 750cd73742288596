#include "controls/CRangeEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLocale>
#include <algorithm>
#include <cstdlib>

namespace kv::level38900 {

namespace {

QChar LocaleMinus() {
    const QString sign = QLocale().negativeSign();
    return sign.isEmpty() ? QLatin1Char('-') : sign.front();
}

}  // namespace

CRangeEdit::CRangeEdit(int maxWholeDigits, int maxDecimals, QWidget* parent) : QLineEdit(parent) {
    m_shape.wholeDigits = std::max(1, std::abs(maxWholeDigits));
    m_shape.decimals = std::max(0, maxDecimals);
    m_shape.negativeAllowed = maxWholeDigits >= 0;
    m_shape.minus = LocaleMinus();
    connect(this, &QLineEdit::textChanged, this, &CRangeEdit::OnTextChanged);
}

void CRangeEdit::SetShape(const NumericShape& shape) {
    if (shape.wholeDigits == m_shape.wholeDigits && shape.decimals == m_shape.decimals &&
        shape.negativeAllowed == m_shape.negativeAllowed) {
        return;
    }
    m_shape = shape;
    const QString valid = GetValidText();
    if (valid != text()) {
        Show({valid, 0, 0});
    }
}

void CRangeEdit::SetMaxDigits(int n) {
    NumericShape shape = m_shape;
    shape.wholeDigits = std::max(1, std::abs(n));
    shape.negativeAllowed = n >= 0;
    SetShape(shape);
}

void CRangeEdit::SetDecimals(int n) {
    NumericShape shape = m_shape;
    shape.decimals = std::max(0, n);
    SetShape(shape);
}

void CRangeEdit::AllowNegative(bool allow) {
    NumericShape shape = m_shape;
    shape.negativeAllowed = allow;
    SetShape(shape);
}

QString CRangeEdit::GetValidText() const {
    return ValidNumericText(m_shape, text());
}

void CRangeEdit::SetNumericText(const QString& text) {
    setText(text);  // filtered on its way in (OnTextChanged)
}

NumericEditState CRangeEdit::Current() const {
    if (hasSelectedText()) {
        const int start = selectionStart();
        return {text(), start, start + static_cast<int>(selectedText().size())};
    }
    return {text(), cursorPosition(), cursorPosition()};
}

void CRangeEdit::Show(const NumericEditState& state) {
    m_showing = true;
    if (state.text != text()) {
        setText(state.text);
    }
    if (state.start == state.end) {
        setCursorPosition(state.start);
    } else {
        setSelection(state.start, state.end - state.start);
    }
    m_showing = false;
}

void CRangeEdit::OnTextChanged(const QString& text) {
    if (m_showing) {
        return;
    }
    const QString valid = ValidNumericText(m_shape, text);
    if (valid != text) {
        Show({valid, static_cast<int>(valid.size()), static_cast<int>(valid.size())});
    }
}

void CRangeEdit::Cut() {
    if (!hasSelectedText()) {
        return;
    }
    QApplication::clipboard()->setText(selectedText());
    const NumericEditState state = Current();
    Show({state.text.left(state.start) + state.text.mid(state.end), state.start, state.start});
}

void CRangeEdit::Paste() {
    if (isReadOnly()) {
        return;
    }
    Show(PasteIntoNumeric(m_shape, Current(), QApplication::clipboard()->text()));
}

void CRangeEdit::Clear() {
    if (hasSelectedText() && !isReadOnly()) {
        Show(DeleteInNumeric(m_shape, Current()));
    }
}

void CRangeEdit::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Paste)) {
        Paste();
        return;
    }
    if (event->matches(QKeySequence::Cut)) {
        if (!isReadOnly()) {
            Cut();
        }
        return;
    }
    if (isReadOnly()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        Show(DeleteInNumeric(m_shape, Current()));
        return;
    }
    if (event->key() == Qt::Key_Backspace && event->modifiers() == Qt::NoModifier) {
        Show(TypeIntoNumeric(m_shape, Current(), kNumericBackspace));
        return;
    }
    const QString typed = event->text();
    if (typed.size() == 1 && typed.front().isPrint()) {
        Show(TypeIntoNumeric(m_shape, Current(), typed.front()));
        return;
    }
    // Navigation, selection, copy and the like.
    QLineEdit::keyPressEvent(event);
}

}  // namespace kv::level38900
