#pragma once
// The filter of the numeric entry fields: a number of at most a given count of whole digits and
// of decimal places, with a minus sign in front when the shape allows one. Typing, Delete and
// paste are worked out on the field's text and selection, so the field always holds a
// well-formed number (or a part of one: "", "-", ".5"). Pure; any thread.

#include <QChar>
#include <QString>

namespace kv::level38900 {

struct NumericShape {
    int wholeDigits = 6;  // at least 1
    int decimals = 2;     // 0: whole numbers only
    bool negativeAllowed = true;
    QChar minus = QLatin1Char('-');  // the locale's negative sign, its first character
};

// The text of a field and its selection [start, end); start == end is the caret.
struct NumericEditState {
    QString text;
    int start = 0;
    int end = 0;

    bool operator==(const NumericEditState&) const = default;
};

inline constexpr QChar kNumericPoint = QLatin1Char('.');
inline constexpr QChar kNumericBackspace = QChar(0x08);

// `text` scanned into the shape: surplus whole digits, letters, blanks, a second point and a
// refused minus are dropped; the scan ends at the point of a whole-number shape and at the first
// decimal beyond the allowed places; a minus anywhere makes the result negative. No zero is
// added.
QString ValidNumericText(const NumericShape& shape, const QString& text);

// Every digit, the first point, and a minus in front when the text holds one anywhere; no limits.
QString NumericTextOf(const NumericShape& shape, const QString& text);

// A typed character (a digit, the point, the minus sign, Backspace, anything else).
NumericEditState TypeIntoNumeric(const NumericShape& shape, const NumericEditState& state, QChar c);

// The Delete key: the selection, or the character after the caret, goes; the text is filtered
// with the selection kept, and a selection that reached the end of the text leaves the caret at
// its start.
NumericEditState DeleteInNumeric(const NumericShape& shape, const NumericEditState& state);

// `pasted` replaces the selection; when the result needs the filter, the filtered text comes
// back with the selection from before the paste.
NumericEditState PasteIntoNumeric(const NumericShape& shape, const NumericEditState& state,
                                  const QString& pasted);

}  // namespace kv::level38900
