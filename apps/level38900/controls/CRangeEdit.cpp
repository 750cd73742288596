/*
 * Keeps the text of a line edit numeric by taking key presses before the edit sees them. For
 * digits, the sign, Backspace, Delete and paste, the text and selection are read through Current,
 * the functions of NumericEntry work out the next state, and Show writes it back. Text that
 * arrives another way, such as through setText, is caught by textChanged and filtered afterwards.
 * Both paths use m_shape, and m_showing keeps them from running into each other.
 */
#include "controls/CRangeEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLocale>
#include <algorithm>
#include <cstdlib>

namespace kv::level38900 {

namespace {

// Falls back to the ASCII hyphen when the locale names no sign. The character is read once, when
// the filter is made, and the setters carry it along by copying m_shape.
QChar LocaleMinus() {
    const QString sign = QLocale().negativeSign();
    return sign.isEmpty() ? QLatin1Char('-') : sign.front();
}

}  // namespace

NumericEditFilter::NumericEditFilter(QLineEdit& edit, int maxWholeDigits, int maxDecimals)
    : QObject(&edit), m_edit(edit) {
    // The sign of the count carries the minus rule: -4 gives four digits without a minus, 4 gives
    // four digits with one, and 0 is raised to one digit with a minus allowed.
    m_shape.wholeDigits = std::max(1, std::abs(maxWholeDigits));
    m_shape.decimals = std::max(0, maxDecimals);
    m_shape.negativeAllowed = maxWholeDigits >= 0;
    m_shape.minus = LocaleMinus();
    connect(&edit, &QLineEdit::textChanged, this, &NumericEditFilter::OnTextChanged);
    edit.installEventFilter(this);
}

void NumericEditFilter::SetShape(const NumericShape& shape) {
    if (shape.wholeDigits == m_shape.wholeDigits && shape.decimals == m_shape.decimals &&
        shape.negativeAllowed == m_shape.negativeAllowed) {
        return;
    }
    m_shape = shape;
    const QString valid = GetValidText();
    // The field is touched only when the old text no longer fits; the caret then goes to the
    // front.
    if (valid != m_edit.text()) {
        Show({valid, 0, 0});
    }
}

void NumericEditFilter::SetMaxDigits(int n) {
    NumericShape shape = m_shape;
    shape.wholeDigits = std::max(1, std::abs(n));
    shape.negativeAllowed = n >= 0;
    SetShape(shape);
}

void NumericEditFilter::SetDecimals(int n) {
    NumericShape shape = m_shape;
    shape.decimals = std::max(0, n);
    SetShape(shape);
}

void NumericEditFilter::AllowNegative(bool allow) {
    NumericShape shape = m_shape;
    shape.negativeAllowed = allow;
    SetShape(shape);
}

QString NumericEditFilter::GetValidText() const {
    return ValidNumericText(m_shape, m_edit.text());
}

NumericEditState NumericEditFilter::Current() const {
    if (m_edit.hasSelectedText()) {
        const int start = m_edit.selectionStart();
        return {m_edit.text(), start, start + static_cast<int>(m_edit.selectedText().size())};
    }
    return {m_edit.text(), m_edit.cursorPosition(), m_edit.cursorPosition()};
}

void NumericEditFilter::Show(const NumericEditState& state) {
    // setText emits textChanged before it returns, so the flag must be up first or OnTextChanged
    // would filter this text again and move the caret. The caret is set last because setText puts
    // it at the end.
    m_showing = true;
    if (state.text != m_edit.text()) {
        m_edit.setText(state.text);
    }
    if (state.start == state.end) {
        m_edit.setCursorPosition(state.start);
    } else {
        m_edit.setSelection(state.start, state.end - state.start);
    }
    m_showing = false;
}

void NumericEditFilter::OnTextChanged(const QString& text) {
    if (m_showing) {
        return;
    }
    const QString valid = ValidNumericText(m_shape, text);
    if (valid != text) {
        Show({valid, static_cast<int>(valid.size()), static_cast<int>(valid.size())});
    }
}

void NumericEditFilter::Cut() {
    if (!m_edit.hasSelectedText()) {
        return;
    }
    QApplication::clipboard()->setText(m_edit.selectedText());
    const NumericEditState state = Current();
    Show({state.text.left(state.start) + state.text.mid(state.end), state.start, state.start});
}

void NumericEditFilter::Paste() {
    // A read-only QLineEdit still accepts setText, so the check has to be made here.
    if (m_edit.isReadOnly()) {
        return;
    }
    Show(PasteIntoNumeric(m_shape, Current(), QApplication::clipboard()->text()));
}

void NumericEditFilter::Clear() {
    if (m_edit.hasSelectedText() && !m_edit.isReadOnly()) {
        Show(DeleteInNumeric(m_shape, Current()));
    }
}

bool NumericEditFilter::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_edit && event->type() == QEvent::KeyPress) {
        return OnKey(static_cast<const QKeyEvent&>(*event));
    }
    return QObject::eventFilter(watched, event);
}

bool NumericEditFilter::OnKey(const QKeyEvent& key) {
    if (key.matches(QKeySequence::Paste)) {
        Paste();
        return true;
    }
    if (key.matches(QKeySequence::Cut)) {
        if (!m_edit.isReadOnly()) {
            Cut();
        }
        return true;
    }
    if (m_edit.isReadOnly()) {
        return false;
    }
    if (key.key() == Qt::Key_Delete && key.modifiers() == Qt::NoModifier) {
        Show(DeleteInNumeric(m_shape, Current()));
        return true;
    }
    if (key.key() == Qt::Key_Backspace && key.modifiers() == Qt::NoModifier) {
        Show(TypeIntoNumeric(m_shape, Current(), kNumericBackspace));
        return true;
    }
    // Each printable character is consumed, even one the shape refuses: a letter comes back as an
    // unchanged state and never reaches the line edit. Control characters, such as the text of
    // Ctrl+A, fall through to it.
    const QString typed = key.text();
    if (typed.size() == 1 && typed.front().isPrint()) {
        Show(TypeIntoNumeric(m_shape, Current(), typed.front()));
        return true;
    }
    // Navigation, selection, copy and the like.
    return false;
}

CRangeEdit::CRangeEdit(int maxWholeDigits, int maxDecimals, QWidget* parent)
    : QLineEdit(parent), m_filter(new NumericEditFilter(*this, maxWholeDigits, maxDecimals)) {}

}  // namespace kv::level38900
