/*
 * Routes the closing of a dialog through two guarded handlers. Buttons and keys arrive at accept()
 * or reject(), which call OnOK or OnCancel inside RunGuarded; these end the dialog through done(),
 * which does not come back through accept() or reject(). Initialisation is reached from DoModal or
 * from the first show, whichever is earlier. ShowText and ReadText work as a pair: the first lets
 * an overlong preset into the field, the second refuses it.
 */
#include "dialogs/DialogBase.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <algorithm>
#include <utility>

#include "ui/ExceptionBoundary.h"
#include "ui/ModalRunner.h"
#include "ui/QtNotifier.h"

namespace kv::dialogs {

namespace {

// The width every push button of these dialogs has: 50 dialog units of an 8-point font.
constexpr int kButtonWidth = 80;
constexpr const char* kTooLongFormat = "Please enter no more than %1 characters.";

}  // namespace

QString ControlName(int id) {
    return QStringLiteral("idc%1").arg(id);
}

bool TakeHelpKey(QKeyEvent& event, int topic, const std::function<void(int topic)>& show) {
    if (event.key() != Qt::Key_F1) {
        return false;
    }
    event.accept();
    if (topic != 0 && show) {
        ui::RunGuarded("dialog help", [&] { show(topic); });
    }
    return true;
}

DialogBase::DialogBase(QWidget* parent, Frame frame) : QDialog(parent) {
    // CustomizeWindowHint turns off the default title bar hints, so without the system menu flags
    // there is no close box. Esc still reaches reject().
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (frame == Frame::WithSystemMenu) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    }
    setWindowFlags(flags);
}

int DialogBase::DoModal() {
    EnsureInitialized();
    return ui::RunModal(*this);
}

void DialogBase::accept() {
    ui::RunGuarded("dialog OK", [this] { OnOK(); });
}

void DialogBase::reject() {
    ui::RunGuarded("dialog Cancel", [this] { OnCancel(); });
}

void DialogBase::showEvent(QShowEvent* event) {
    EnsureInitialized();
    QDialog::showEvent(event);
}

void DialogBase::SetHelp(int topic, std::function<void(int topic)> show) {
    // Kept apart from the topic, since topic 0 after SetHelp still takes F1, while without SetHelp
    // the key goes on to QDialog.
    m_helpSet = true;
    m_helpTopic = topic;
    m_showHelp = std::move(show);
}

void DialogBase::keyPressEvent(QKeyEvent* event) {
    if (m_helpSet && TakeHelpKey(*event, m_helpTopic, m_showHelp)) {
        return;
    }
    QDialog::keyPressEvent(event);
}

void DialogBase::EnsureInitialized() {
    if (m_initialized) {
        return;
    }
    // Set before the handler runs, so a show triggered from inside OnInitDialog does not start it
    // again. A handler that throws is not retried either.
    m_initialized = true;
    ui::RunGuarded("dialog initialisation", [this] { OnInitDialog(); });
}

void DialogBase::ShowMessage(const std::string& text) {
    platform::GetNotifier().MessageBox(text,
                                       QGuiApplication::applicationDisplayName().toStdString(),
                                       MB_OK, ui::QtNotifier::WindowToken(this));
}

void DialogBase::ShowText(QLineEdit& edit, const std::string& text, int maxChars) {
    const QString shown = QString::fromStdString(text);
    // Lifts any earlier limit first (32767 is Qt's default), as setText would otherwise cut the
    // new text to it.
    edit.setMaxLength(32767);
    edit.setText(shown);
    if (maxChars > 0) {
        // With a limit of 8, a preset of 10 characters sets the field's limit to 10, and a shorter
        // preset sets it to 8.
        edit.setMaxLength(std::max<int>(maxChars, static_cast<int>(shown.size())));
    }
}

bool DialogBase::ReadText(QLineEdit& edit, std::string& text, int maxChars) {
    const QString typed = edit.text();
    if (maxChars > 0 && typed.size() > maxChars) {
        ShowMessage(QString::fromLatin1(kTooLongFormat).arg(maxChars).toStdString());
        edit.setFocus(Qt::OtherFocusReason);
        edit.selectAll();
        return false;
    }
    // Reached only when the length is accepted; a refused entry leaves the caller's string as it
    // was.
    text = typed.toStdString();
    return true;
}

QPushButton* DialogBase::MakeButton(int id, const QString& text, bool isDefault) {
    auto* button = Named(new QPushButton(text, this), id);
    button->setMinimumWidth(kButtonWidth);
    button->setDefault(isDefault);
    // Qt makes buttons in a dialog auto-default, so a focused Cancel button would take Enter.
    // Turning this off leaves Enter to the default button.
    button->setAutoDefault(isDefault);
    // Buttons with other ids are left unconnected; whoever makes one must connect it.
    if (id == IDOK) {
        connect(button, &QPushButton::clicked, this, &DialogBase::accept);
    } else if (id == IDCANCEL) {
        connect(button, &QPushButton::clicked, this, &DialogBase::reject);
    }
    return button;
}

}  // namespace kv::dialogs
