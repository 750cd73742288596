/*
 * Builds the read-outs, console and layouts of a first page and connects the page to its sheet.
 * The constructor makes the widgets; IdentityForm and ReadOutsLayout give the identity fields and
 * the picture their places, and ShowIdentity fills the fields from the device's values and returns
 * the tag that ShowSheetTitle takes. Menu commands enter at OnCommand, are offered to the main
 * sheet first and reach the derived page only if the sheet does not know them. Calls that need a
 * sheet or a trend page do nothing while there is none.
 */
#include "overview/FirstPage.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

#include "io/ProcessHartIO.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/platform/KvComError.h"
#include "maintenance/DeviceValues.h"
#include "overview/OverviewMenu.h"
#include "sheet/MainSheet.h"
#include "sheet/SheetHost.h"
#include "sheet/ShellState.h"
#include "trend/CTrendPage.h"
#include "trend/TrendGlobals.h"
#include "ui/ExceptionBoundary.h"
#include "ui/PropertySheet.h"
#include "ui/QtNotifier.h"

namespace kv::pallas {

// The field has no parent yet; a layout installed on a widget gives it one, and that parent then
// deletes it.
QLineEdit* NamedReadOut(const char* name) {
    auto* edit = new QLineEdit();
    edit->setReadOnly(true);
    edit->setObjectName(QString::fromUtf8(name));
    return edit;
}

FirstPageBase::FirstPageBase(const QString& title, std::function<kv::appkit::SheetHost*()> sheet,
                             std::function<void()> readConfiguration)
    : kv::ui::PropertyPage(title),
      m_tag(NamedReadOut("tag")),
      m_descriptor(NamedReadOut("descriptor")),
      m_message(NamedReadOut("message")),
      m_date(NamedReadOut("date")),
      m_assembly(NamedReadOut("assemblyNumber")),
      m_picturePlace(new QWidget()),
      m_setupWizard(new QPushButton(QStringLiteral("Setup Wizard"))),
      m_consoleLines(new QComboBox()),
      m_sendCmd(new QPushButton(QStringLiteral("Send Cmd"))),
      m_response(new QPlainTextEdit()),
      m_sheet(std::move(sheet)),
      m_readConfiguration(std::move(readConfiguration)) {
    m_picturePlace->setObjectName(QStringLiteral("devicePicturePlace"));
    m_setupWizard->setObjectName(QStringLiteral("setupWizardButton"));
}

FirstPageBase::~FirstPageBase() = default;

void FirstPageBase::ReadSheetConfiguration() {
    if (m_readConfiguration) {
        m_readConfiguration();
    }
}

// The sheet is asked for at each call because it is null until the page is attached. Unlike the
// configuration read, m_sheet itself must hold a function: calling an empty std::function throws.
void FirstPageBase::AddSheetPages() {
    if (kv::appkit::SheetHost* sheet = m_sheet(); sheet != nullptr) {
        sheet->AddRemainingPages();
    }
}

void FirstPageBase::RefreshSheetPages() {
    if (kv::appkit::SheetHost* sheet = m_sheet(); sheet != nullptr) {
        sheet->RefreshPages();
    }
}

void FirstPageBase::EndSheetDialog() {
    if (GetSheet() != nullptr) {
        GetSheet()->EndDialog(0);
    }
}

void FirstPageBase::SetSetupWizardEnabled(bool enable) {
    m_setupWizard->setEnabled(enable);
}

// Meant to run once per page: a second call would append the lines again and connect the button
// twice, so that one click ran OnSendCmd twice.
void FirstPageBase::FillConsole(const std::vector<std::string>& lines) {
    m_consoleLines->setObjectName(QStringLiteral("consoleLines"));
    m_response->setObjectName(QStringLiteral("consoleResponse"));
    m_response->setReadOnly(true);
    for (const std::string& line : lines) {
        m_consoleLines->addItem(QString::fromStdString(line));
    }
    connect(m_sendCmd, &QPushButton::clicked, this, [this] { OnSendCmd(); });
}

// The whole dispatch runs inside RunGuarded, which is given the page's caption as the place of the
// command.
void FirstPageBase::OnCommand(int id) {
    const std::string where = Caption().toStdString() + " command";
    kv::ui::RunGuarded(where, [this, id] {
        if (!RunSheetCommand(id)) {
            RunCommand(id);
        }
    });
}

void FirstPageBase::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    BuildContextMenu(menu);
    // exec returns only when the menu has closed, so the menu can live on the stack.
    menu.exec(event->globalPos());
}

QFormLayout* FirstPageBase::IdentityForm(const QString& secondLabel, QLineEdit* secondRow) {
    auto* identity = new QFormLayout();
    identity->addRow(QStringLiteral("Tag"), m_tag);
    if (secondRow != nullptr) {
        identity->addRow(secondLabel, secondRow);
    }
    identity->addRow(QStringLiteral("Descriptor"), m_descriptor);
    identity->addRow(QStringLiteral("Message"), m_message);
    identity->addRow(QStringLiteral("Date"), m_date);
    identity->addRow(QStringLiteral("Assembly Number"), m_assembly);
    return identity;
}

// The two columns share the width equally, both with stretch 1; inside the right one the device's
// name takes the spare width beside the picture.
QHBoxLayout* FirstPageBase::ReadOutsLayout(QFormLayout* identity, QFormLayout* live,
                                           QWidget* deviceName, bool stretch) {
    auto* device = new QHBoxLayout();
    device->addWidget(deviceName, 1, Qt::AlignVCenter);
    device->addWidget(m_picturePlace);
    auto* right = new QVBoxLayout();
    right->addLayout(live);
    right->addLayout(device);
    if (stretch) {
        right->addStretch();
    }
    auto* readOuts = new QHBoxLayout();
    readOuts->addLayout(identity, 1);
    readOuts->addLayout(right, 1);
    return readOuts;
}

std::string FirstPageBase::ShowIdentity() {
    const std::string tag = DeviceText("Tag");
    m_date->setText(QString::fromStdString(DeviceText("Date")));
    m_tag->setText(QString::fromStdString(tag));
    m_descriptor->setText(QString::fromStdString(DeviceText("Descriptor")));
    m_message->setText(QString::fromStdString(DeviceText("Message")));
    const CKvHartVariable* assembly = DeviceValue("AssyNumber");
    // A missing assembly number shows as 0.
    m_assembly->setText(
        QString::number(assembly != nullptr ? static_cast<std::uint32_t>(*assembly) : 0U));
    return tag;
}

// Needs both the server and the sheet, so a call before the page is in a sheet changes nothing.
// The same window token serves for both arguments.
void FirstPageBase::SendServerMessagesToSheet() {
    if (IKVHartIO* server = kv::devframework::ProcessHartIO().Get();
        server != nullptr && GetSheet() != nullptr) {
        const std::uintptr_t sheet = kv::ui::QtNotifier::WindowToken(GetSheet());
        KvThrowIfFailed(server->SetMessageWindow(sheet, sheet), "SetMessageWindow");
    }
}

void FirstPageBase::ShowSheetTitle(const std::string& tag) {
    const kv::appkit::ShellState& g = kv::appkit::Shell();
    // The tag is joined without a space here, so sheetTitle has to bring its own separator; the
    // offline form adds one. With "Main" and "T1" the results are "MainT1" and "Main T1
    // (Offline)". A sheetTitle that already contains " - Offline " keeps the first form.
    std::string title = g.sheetTitle + tag;
    if (g.offlineMode != 0 && g.sheetTitle.find(" - Offline ") == std::string::npos) {
        title = g.sheetTitle + " " + tag + " (Offline)";
    }
    if (GetSheet() != nullptr) {
        GetSheet()->setWindowTitle(QString::fromStdString(title));
    }
}

// A known command counts as handled even when the page is not in a MainSheet and the cast gives
// null, so OnCommand does not pass it on to RunCommand.
bool FirstPageBase::RunSheetCommand(int id) {
    auto* sheet = qobject_cast<kv::appkit::MainSheet*>(GetSheet());
    switch (id) {
        case kCmdDetachTrend:
            if (sheet != nullptr) {
                sheet->DetachTrend();
            }
            return true;
        case kCmdHelp:
            if (sheet != nullptr) {
                sheet->ShowSheetHelp();
            }
            return true;
        case kCmdUpdateConfigured:
            if (sheet != nullptr) {
                sheet->UpdateConfiguredData();
            }
            return true;
        default:
            return false;
    }
}

void FirstPageBase::AddTrendPageSamples() {
    if (kv::appkit::CTrendPage* trend = kv::appkit::CurrentTrendPage(); trend != nullptr) {
        trend->AddSamples();
    }
}

void FirstPageBase::UpdateTrendPageUnits() {
    if (kv::appkit::CTrendPage* trend = kv::appkit::CurrentTrendPage(); trend != nullptr) {
        trend->UpdateTagAndUnits();
    }
}

}  // namespace kv::pallas
