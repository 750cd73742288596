/*
 * Splits the text at the bars, takes the parts in pairs of description and patterns, and joins the
 * rewritten pairs with the ";;" that Qt expects.
 */
#include "ui/FileDialogFilter.h"

#include <QStringList>

namespace kv::ui {

namespace {

// "*.dp1 *.dp2" -> "*.dp1 *.DP1 *.dp2 *.DP2"; "*.*" stays.
QString WithBothCases(const QString& patterns) {
    QStringList out;
    for (const QString& pattern : patterns.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        for (const QString& variant : {pattern.toLower(), pattern.toUpper()}) {
            // "*.*" is the same in both cases, so this check keeps it from being listed twice.
            if (!out.contains(variant)) {
                out << variant;
            }
        }
    }
    return out.join(QLatin1Char(' '));
}

}  // namespace

QString FileDialogFilter(std::string_view filter, bool bothCases) {
    const QStringList parts =
        QString::fromUtf8(filter.data(), static_cast<qsizetype>(filter.size()))
            .split(QLatin1Char('|'), Qt::SkipEmptyParts);
    QStringList filters;
    // A last text without a pattern after it is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString text = parts[i].trimmed();
        QString patterns = parts[i + 1].trimmed();
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        if (bothCases) {
            patterns = WithBothCases(patterns);
        }
        // With bothCases "Data (*.dp1)|*.dp1" becomes "Data (*.dp1 *.DP1)": its own parentheses
        // are cut off and built anew. Otherwise such a text is taken as it stands.
        if (text.contains(QLatin1Char('('))) {
            filters << (bothCases ? text.left(text.indexOf(QLatin1Char('('))).trimmed() +
                                        QStringLiteral(" (") + patterns + QLatin1Char(')')
                                  : text);
        } else {
            filters << text + QStringLiteral(" (") + patterns + QLatin1Char(')');
        }
    }
    return filters.join(QStringLiteral(";;"));
}

}  // namespace kv::ui
