/*
 * Builds small widgets and texts for Monitor pages and passes page state on to the sheet, the
 * application cursor and the trend page. What lasts between calls is the count in WaitCursorCount
 * and the current trend page, which is reached through CurrentTrendPage and SetCurrentTrendPage.
 * TrendPageInUse only looks that page up, while AddMonitorTrendSample also makes the sheet's page
 * current when none is.
 */
#include "positioner/MonitorPageParts.h"

#include <QApplication>
#include <QCursor>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

#include "kv/rc/ProgramTexts.h"
#include "sheet/MainSheet.h"
#include "trend/CTrendPage.h"
#include "trend/TrendGlobals.h"
#include "ui/IndicatorLamp.h"

namespace kv::appkit {

QLineEdit* MonitorReadOut(const char* objectName) {
    auto* edit = new QLineEdit();
    edit->setReadOnly(true);
    edit->setObjectName(QString::fromUtf8(objectName));
    return edit;
}

QColor RgbColour(std::uint32_t rgb) {
    return QColor::fromRgb(static_cast<QRgb>(rgb));
}

QString ProgramQText(const char* symbol) {
    const std::string_view text = kv::rc::ProgramText(symbol);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString MonitorScaleCaption(const std::string& prefix) {
    return ProgramQText((prefix + '1').c_str()) + QStringLiteral(" / ") +
           ProgramQText((prefix + '2').c_str()) + QStringLiteral(" / ") +
           ProgramQText((prefix + '3').c_str());
}

void AddDeviceTextRows(QFormLayout& form, QWidget* descriptor, QWidget* message, QWidget* date,
                       QWidget* assembly) {
    form.addRow(QStringLiteral("Descriptor"), descriptor);
    form.addRow(QStringLiteral("Message"), message);
    form.addRow(QStringLiteral("Date"), date);
    form.addRow(QStringLiteral("Assembly Number"), assembly);
}

// Qt keeps override cursors on a stack, so each push must be popped once. The count covers this
// object's pushes alone: On, On, Off leaves one wait cursor up, and an Off at 0 cannot pop a
// cursor that other code has set.
void WaitCursorCount::Set(bool on) {
    if (on) {
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        ++m_count;
    } else if (m_count > 0) {
        QApplication::restoreOverrideCursor();
        --m_count;
    }
}

void ShowSheetMode(SheetHost* sheet, const std::string& text, std::uint32_t colour) {
    if (sheet == nullptr) {
        return;
    }
    if (sheet->StatusText() != nullptr) {
        sheet->StatusText()->setText(QString::fromStdString(text));
    }
    if (sheet->Lamp() != nullptr) {
        sheet->Lamp()->SetUnlitColor(RgbColour(colour));
        sheet->Lamp()->SetLit(false);
    }
}

CTrendPage* TrendPageInUse(MainSheet* sheet) {
    if (CTrendPage* current = CurrentTrendPage()) {
        return current;
    }
    return sheet != nullptr ? sheet->MainTrendPage() : nullptr;
}

void AddMonitorTrendSample(MainSheet* sheet) {
    if (CurrentTrendPage() == nullptr && sheet != nullptr) {
        SetCurrentTrendPage(sheet->MainTrendPage());
    }
    // Read again because the step above may just have set it; with no current page and no sheet
    // the sample is dropped.
    if (CTrendPage* page = CurrentTrendPage()) {
        page->AddSamples();
    }
}

void FillMonitorMenu(QMenu& menu, const std::vector<MonitorMenuItem>& items,
                     const std::function<void(int id)>& run) {
    for (const MonitorMenuItem& item : items) {
        if (item.id == kMonitorMenuSeparator) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(QString::fromStdString(item.text));
        action->setEnabled(item.enabled);
        // The lambda holds copies of the function and the id, since the caller's arguments may be
        // gone when an entry is chosen. The menu as context ends the connection with the menu.
        QObject::connect(action, &QAction::triggered, &menu, [run, id = item.id] { run(id); });
    }
}

}  // namespace kv::appkit
