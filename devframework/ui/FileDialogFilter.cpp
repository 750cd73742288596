#include "ui/FileDialogFilter.h"

#include <QStringList>

namespace kv::ui {

QString FileDialogFilter(std::string_view filter) {
    const QStringList parts =
        QString::fromUtf8(filter.data(), static_cast<qsizetype>(filter.size()))
            .split(QLatin1Char('|'), Qt::SkipEmptyParts);
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString text = parts[i].trimmed();
        if (text.contains(QLatin1Char('('))) {
            filters << text;
        } else {
            QString patterns = parts[i + 1].trimmed();
            patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
            filters << text + QStringLiteral(" (") + patterns + QLatin1Char(')');
        }
    }
    return filters.join(QStringLiteral(";;"));
}

}  // namespace kv::ui
