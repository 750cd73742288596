/*
 * Builds the frame around a controller dialog's own controls and decides when OK may close it. A
 * derived constructor fills Body(), which sits above the buttons; OnOk then asks the derived
 * Apply, and a false answer leaves the dialog open. Messages go through Refuse, and help through
 * the base sheet.
 */
#include "dialogs/LevelControllerDialog.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <string>

#include "dialogs/LevelControllerEntry.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/platform/Notifier.h"
#include "maintenance/DeviceValues.h"
#include "monitor/LevelValues.h"
#include "sheet/LevelSheet.h"
#include "ui/ExceptionBoundary.h"

namespace kv::level38900 {

LevelControllerDialog::LevelControllerDialog(const QString& title, const QString& objectName,
                                             QWidget* parent)
    : QDialog(parent), m_body(new QVBoxLayout) {
    setWindowTitle(title);
    setObjectName(objectName);
    auto* column = new QVBoxLayout(this);
    column->addLayout(m_body);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QDialogButtonBox::Ok);
    ok->setObjectName(QStringLiteral("button%1").arg(kOkId));
    // As the default button, OK also answers Enter.
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setObjectName(QStringLiteral("button%1").arg(kCancelId));
    QPushButton* help = buttons->addButton(QDialogButtonBox::Help);
    help->setObjectName(QStringLiteral("helpButton"));
    column->addWidget(buttons);
    connect(ok, &QPushButton::clicked, this, kv::ui::Guarded("controller OK", [this] { OnOk(); }));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this,
            kv::ui::Guarded("controller help", [this] { ShowDialogHelp(); }));
}

void LevelControllerDialog::OnOk() {
    // The autotune state is read at the press of OK, not at opening, so a dialog opened earlier is
    // refused too, before Apply can store anything.
    if (const auto busy = LevelControllerBusyRefusal(LevelState().autotuneRunning)) {
        Refuse(*busy);
        return;
    }
    if (Apply()) {
        accept();
    }
}

// The focus moves after the message box call, so the edit is ready for the correction.
void LevelControllerDialog::Refuse(const std::string& text, QLineEdit* focus) {
    LevelMessageBox(text, MB_OK);
    if (focus != nullptr) {
        focus->setFocus();
    }
}

void LevelControllerDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        kv::ui::RunGuarded("controller help", [this] { ShowDialogHelp(); });
        // F1 stops here; other keys go on to QDialog, which handles Enter and Escape.
        return;
    }
    QDialog::keyPressEvent(event);
}

void LevelControllerDialog::ShowDialogHelp() {
    // Without a base sheet, help does nothing.
    if (g_pBaseSheet != nullptr) {
        g_pBaseSheet->ShowHelp(kControllerDialogHelp);
    }
}

}  // namespace kv::level38900
