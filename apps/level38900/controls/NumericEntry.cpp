/*
 * Works out what a numeric field holds after a key press or a paste, as functions from a shape and
 * an old state to a new state. TypeIntoNumeric sorts the typed character to the helper for the
 * sign, the point, a digit or Backspace, while Delete and paste have their own entry points. Most
 * edits are first made freely on the text and then passed through ValidNumericText, which trims
 * whatever no longer fits. No state is kept between calls.
 */
#include "controls/NumericEntry.h"

#include <algorithm>

namespace kv::level38900 {

namespace {

NumericEditState Replaced(const NumericEditState& state, const QString& with) {
    NumericEditState out;
    // Taking the smaller and larger ends lets a selection given backwards work too.
    const int start = std::min(state.start, state.end);
    const int end = std::max(state.start, state.end);
    out.text = state.text.left(start) + with + state.text.mid(end);
    out.start = out.end = start + static_cast<int>(with.size());
    return out;
}

// The text filtered again; the selection stays where it was, within the new text.
NumericEditState Refiltered(const NumericShape& shape, NumericEditState state) {
    state.text = ValidNumericText(shape, state.text);
    const int length = static_cast<int>(state.text.size());
    state.start = std::clamp(state.start, 0, length);
    state.end = std::clamp(state.end, 0, length);
    return state;
}

// The character at the caret replaced by `c`, or the whole selection when it reaches the end of
// the text.
NumericEditState Overwritten(const NumericShape& shape, const NumericEditState& state, QChar c) {
    const int length = static_cast<int>(state.text.size());
    if (state.end > state.start && state.end >= length) {
        return Refiltered(shape, Replaced(state, QString(c)));
    }
    NumericEditState out = state;
    if (state.start < length) {
        out.text[state.start] = c;
    } else {
        out.text += c;
    }
    out.start = out.end = state.start + 1;
    // The filter is needed because the overwritten character may be the sign: with three whole
    // digits, 9 typed at the front of "-123" gives "9123", which is cut to "912".
    return Refiltered(shape, out);
}

int WholeDigitsIn(const QString& text, int upTo) {
    int digits = 0;
    for (int i = 0; i < upTo && i < text.size(); ++i) {
        digits += text[i].isDigit() ? 1 : 0;
    }
    return digits;
}

NumericEditState TypeMinus(const NumericShape& shape, const NumericEditState& state) {
    const bool negative = state.text.contains(shape.minus);
    NumericEditState out = state;
    // At the front the sign replaces the selection, so "123" with its first two digits selected
    // becomes "-3". Elsewhere the key toggles the sign and shifts the selection with the text:
    // "12" with the caret at 2 becomes "-12" with the caret at 3, and a second press undoes it.
    if (state.start == 0) {
        if (negative) {
            out.start = out.end = 1;  // the sign is overwritten by itself
            return out;
        }
        out.text = QString(shape.minus) + state.text.mid(state.end);
        out.start = out.end = 1;
        return out;
    }
    if (negative) {
        out.text.remove(out.text.indexOf(shape.minus), 1);
        out.start = state.start - 1;
        out.end = state.end - 1;
    } else {
        out.text.prepend(shape.minus);
        out.start = state.start + 1;
        out.end = state.end + 1;
    }
    return out;
}

NumericEditState TypePoint(const NumericShape& shape, const NumericEditState& state) {
    const int point = static_cast<int>(state.text.indexOf(kNumericPoint));
    // A point is inserted only if there is none or the selection covers the old one. With two
    // decimals allowed, a point at 2 in "12345" gives "12.345", filtered to "12.34". Otherwise the
    // caret just moves behind the existing point.
    if (point < 0 || (point >= state.start && point < state.end)) {
        return Refiltered(shape, Replaced(state, QString(kNumericPoint)));
    }
    NumericEditState out = state;
    out.start = out.end = point + 1;
    return out;
}

NumericEditState TypeDigit(const NumericShape& shape, const NumericEditState& state, QChar c) {
    const int length = static_cast<int>(state.text.size());
    const int point = static_cast<int>(state.text.indexOf(kNumericPoint));
    const int wholeEnd = point < 0 ? length : point;
    if (state.start <= wholeEnd) {
        // With room left the digit is inserted, and the filter puts the sign back in front: 9
        // typed before "-12" gives "-912". A full whole part is overwritten instead, so 9 typed at
        // 1 in "1234" gives "1934" when four digits are allowed.
        if (WholeDigitsIn(state.text, wholeEnd) < shape.wholeDigits) {
            return Refiltered(shape, Replaced(state, QString(c)));
        }
        // Without this stop the digit would overwrite the point: "1234.56" would become "1234956"
        // and be filtered down to "1234", losing the decimals.
        if (state.start == wholeEnd && state.start == state.end) {
            return state;  // no room behind a full whole part
        }
        return Overwritten(shape, state, c);
    }
    // A caret beyond wholeEnd means that a point was found, so point is not -1 here.
    const int decimals = length - point - 1;
    if (decimals < shape.decimals) {
        return Refiltered(shape, Replaced(state, QString(c)));
    }
    // With two decimals, 7 typed at 2 in "1.25" overwrites the 2 and gives "1.75"; at 4, behind
    // the last place, it is ignored.
    if (state.start < point + 1 + shape.decimals) {
        return Overwritten(shape, state, c);
    }
    return state;  // behind the last allowed decimal
}

NumericEditState Backspace(const NumericShape& shape, const NumericEditState& state) {
    NumericEditState out = state;
    if (state.start != state.end) {
        out = Replaced(state, QString());
    } else if (state.start > 0) {
        out.text.remove(state.start - 1, 1);
        out.start = out.end = state.start - 1;
    }
    // Removing the point joins both parts, which can exceed the whole digits: with three allowed,
    // "12.34" becomes "1234" and then "123".
    return Refiltered(shape, out);
}

}  // namespace

QString ValidNumericText(const NumericShape& shape, const QString& text) {
    QString result;
    bool negative = false;
    bool pointSeen = false;
    int whole = 0;
    int decimals = 0;
    for (const QChar c : text) {
        if (c == shape.minus) {
            negative = negative || shape.negativeAllowed;
        } else if (c.isDigit() && c.unicode() < 0x80) {
            if (!pointSeen) {
                // Surplus whole digits are skipped without ending the scan, so that the point is
                // still reached: with four allowed, "12345.6" gives "1234.6".
                if (whole < shape.wholeDigits) {
                    result += c;
                    ++whole;
                }
            } else if (decimals < shape.decimals) {
                result += c;
                ++decimals;
            } else {
                break;
            }
        } else if (c == kNumericPoint && !pointSeen) {
            // Stopping here keeps decimals from joining the whole part: "12.7" gives "12", not
            // "127".
            if (shape.decimals <= 0) {
                break;
            }
            pointSeen = true;
            result += c;
        }
    }
    return negative ? QString(shape.minus) + result : result;
}

QString NumericTextOf(const NumericShape& shape, const QString& text) {
    QString result;
    bool pointSeen = false;
    for (const QChar c : text) {
        if (c.isDigit() && c.unicode() < 0x80) {
            result += c;
        } else if (c == kNumericPoint && !pointSeen) {
            pointSeen = true;
            result += c;
        }
    }
    // The minus is kept even when the shape refuses negative numbers; only its character is taken
    // from the shape.
    return text.contains(shape.minus) ? QString(shape.minus) + result : result;
}

NumericEditState TypeIntoNumeric(const NumericShape& shape, const NumericEditState& state,
                                 QChar c) {
    if (c == shape.minus) {
        return shape.negativeAllowed ? TypeMinus(shape, state) : state;
    }
    if (c == kNumericPoint) {
        return shape.decimals > 0 ? TypePoint(shape, state) : state;
    }
    if (c.isDigit() && c.unicode() < 0x80) {
        return TypeDigit(shape, state, c);
    }
    if (c == kNumericBackspace) {
        return Backspace(shape, state);
    }
    // An unknown character leaves the selection as it is, so a stray letter does not delete
    // selected text.
    return state;
}

NumericEditState DeleteInNumeric(const NumericShape& shape, const NumericEditState& state) {
    NumericEditState out = state;
    if (state.start != state.end) {
        out = Replaced(state, QString());
    } else if (state.start < state.text.size()) {
        out.text.remove(state.start, 1);
    }
    out = Refiltered(shape, out);
    if (out.end >= out.text.size()) {
        out.end = out.start;
    }
    return out;
}

NumericEditState PasteIntoNumeric(const NumericShape& shape, const NumericEditState& state,
                                  const QString& pasted) {
    const NumericEditState done = Replaced(state, pasted);
    const QString valid = ValidNumericText(shape, done.text);
    // A paste that fits leaves the caret behind the pasted text: "34" at the end of "12" gives
    // "1234" with the caret at 4. Pasting "34x" gives the same text, but the caret stays at 2.
    if (valid == done.text) {
        return done;
    }
    return Refiltered(shape, {valid, state.start, state.end});
}

}  // namespace kv::level38900
