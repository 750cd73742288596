/*
 * Lets the user edit a multiplexer's settings in a dialog. The caller constructs it, calls
 * OnInitDialog to read the multiplexer, and runs the dialog just when that returned true. Show
 * puts the values into the controls and Values collects them again, so the two must cover the same
 * fields. On OK, accept checks the number fields and passes Values() to WriteMuxSetup. The radio
 * button ids are themselves the setting values, which makes the order of the button texts part of
 * the data.
 */
#include "ui/CMuxSetup.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>
#include <initializer_list>
#include <utility>

#include "dialogs/DialogBase.h"
#include "kv/platform/Notifier.h"
#include "settings/CKvHelp.h"
#include "ui/ExceptionBoundary.h"
#include "ui/QtNotifier.h"

namespace {

constexpr const char* kMuxFailureText = "The multiplexer could not be reached.";

// The validator blocks wrong characters but still lets unfinished text stand, such as an empty
// field, which is why accept() checks again. It is a child of the edit and is destroyed with it.
QLineEdit* IntegerEdit(int control, int low, int high, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(kv::dialogs::ControlName(control));
    edit->setValidator(new QIntValidator(low, high, edit));
    return edit;
}

// Ids count from 0 in the order of the texts, and the control numbers count up from firstControl
// in step. In the scan group, which starts at 1251, "Scan Cmd 2" gets id 2 and the name for
// control 1253. Inserting a text in the middle would shift the meaning of all ids after it.
QButtonGroup* RadioGroup(const char* title, int firstControl,
                         std::initializer_list<const char*> texts, QWidget* parent,
                         QLayout* into) {
    auto* box = new QGroupBox(QString::fromLatin1(title), parent);
    auto* layout = new QVBoxLayout(box);
    auto* group = new QButtonGroup(parent);
    int id = 0;
    for (const char* text : texts) {
        auto* button = new QRadioButton(QString::fromLatin1(text), box);
        button->setObjectName(kv::dialogs::ControlName(firstControl + id));
        group->addButton(button, id++);
        layout->addWidget(button);
    }
    into->addWidget(box);
    return group;
}

// An id without a button leaves the group as it is, so an unknown value read from the device does
// not dereference null.
void Select(QButtonGroup* group, int id) {
    if (QAbstractButton* button = group->button(id)) {
        button->setChecked(true);
    }
}

// Spaces around the number are ignored, so " 12 " gives 12; text that is not a whole number gives
// 0.
int IntOf(const QLineEdit* edit) {
    return edit->text().trimmed().toInt();
}

}  // namespace

// The connection, the server and the bound parameters are held by reference and must outlive the
// dialog. The title is used as the caption of the failure message, not as the window's own title.
CMuxSetup::CMuxSetup(CMuxConnection& connection, IKVHartIO& server,
                     kv::devframework::MuxParameters& bound, std::string title, QWidget* parent)
    : QDialog(parent),
      m_connection(connection),
      m_server(server),
      m_bound(bound),
      m_title(std::move(title)) {
    setWindowTitle(QStringLiteral("35. Multiplexor Setup"));
    setObjectName(QStringLiteral("CMuxSetup"));
    auto* layout = new QVBoxLayout(this);

    auto* form = new QFormLayout;
    m_tag = new QLineEdit(this);
    m_tag->setObjectName(kv::dialogs::ControlName(kTagEdit));
    // HART tags hold 8 characters and descriptors 16, hence the two length limits.
    m_tag->setMaxLength(8);
    m_descriptor = new QLineEdit(this);
    m_descriptor->setObjectName(kv::dialogs::ControlName(kDescriptorEdit));
    m_descriptor->setMaxLength(16);
    // This range takes a 16-bit number written either signed or unsigned; the two counts below are
    // limited to one byte, 0 to 255.
    m_scanAge = IntegerEdit(kScanAgeEdit, -32768, 65535, this);
    m_preambles = IntegerEdit(kPreambleEdit, 0, 255, this);
    m_retries = IntegerEdit(kRetryEdit, 0, 255, this);
    m_scanAgeLabel = new QLabel(QStringLiteral("Scan Age Time (sec.)"), this);
    form->addRow(QStringLiteral("Tag"), m_tag);
    form->addRow(QStringLiteral("Descriptor"), m_descriptor);
    form->addRow(m_scanAgeLabel, m_scanAge);
    form->addRow(QStringLiteral("Preamble Count"), m_preambles);
    form->addRow(QStringLiteral("Retry Count"), m_retries);
    layout->addLayout(form);

    auto* groups = new QHBoxLayout;
    m_scanOption = RadioGroup("Scan Option", kFirstScanOption,
                              {"Scanning OFF", "Scan Cmd 1", "Scan Cmd 2", "Scan Cmd 3"}, this,
                              groups);
    m_searchMethod = RadioGroup("Search Method", kFirstSearchMethod,
                                {"Polling Address 0 only", "One Device", "Multidrop"}, this,
                                groups);
    m_masterMode = RadioGroup("Master Mode", kFirstMasterMode,
                              {"Secondary Master", "Primary Master"}, this, groups);
    layout->addLayout(groups);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // OK goes through the override, which writes to the multiplexer; Cancel goes straight to
    // QDialog::reject and so writes nothing.
    connect(buttons, &QDialogButtonBox::accepted, this, &CMuxSetup::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// A multiplexer of the wrong kind has its own message, and every other outcome except Read gets
// the general one. The message belongs to the parent widget, because this dialog is not on screen
// yet.
bool CMuxSetup::OnInitDialog() {
    using kv::launcher::MuxSetupRead;
    const kv::launcher::MuxSetupReadResult read = kv::launcher::ReadMuxSetup(m_connection, m_bound);
    if (read.outcome != MuxSetupRead::Read) {
        const char* text =
            read.outcome == MuxSetupRead::WrongMux ? kv::launcher::kWrongMuxText : kMuxFailureText;
        kv::platform::GetNotifier().MessageBox(text, m_title, MB_OK,
                                               kv::ui::QtNotifier::WindowToken(parentWidget()));
        return false;
    }
    Show(read.values);
    return true;
}

void CMuxSetup::Show(const kv::launcher::MuxSetupValues& values) {
    m_tag->setText(QString::fromStdString(values.tag));
    m_descriptor->setText(QString::fromStdString(values.descriptor));
    m_scanAge->setText(QString::number(values.scanAgeTime));
    m_preambles->setText(QString::number(values.preambleCount));
    m_retries->setText(QString::number(values.retryCount));
    Select(m_scanOption, values.scanOption);
    Select(m_searchMethod, values.searchMethod);
    Select(m_masterMode, values.masterMode);
    // Ids 1 and 2 are "One Device" and "Multidrop"; "Polling Address 0 only", id 0, is not
    // restricted here.
    m_searchMethod->button(1)->setEnabled(values.oneDeviceEnabled);
    m_searchMethod->button(2)->setEnabled(values.multidropEnabled);
    m_scanAge->setVisible(values.scanAgeShown);
    m_scanAgeLabel->setVisible(values.scanAgeShown);
}

// The reverse of Show. The enabled and shown states are read back too, so WriteMuxSetup gets the
// same flags that came with the values read.
kv::launcher::MuxSetupValues CMuxSetup::Values() const {
    kv::launcher::MuxSetupValues v;
    v.tag = m_tag->text().toStdString();
    v.descriptor = m_descriptor->text().toStdString();
    v.scanAgeTime = IntOf(m_scanAge);
    v.preambleCount = IntOf(m_preambles);
    v.retryCount = IntOf(m_retries);
    v.scanOption = m_scanOption->checkedId();
    v.searchMethod = m_searchMethod->checkedId();
    v.masterMode = m_masterMode->checkedId();
    v.oneDeviceEnabled = m_searchMethod->button(1)->isEnabled();
    v.multidropEnabled = m_searchMethod->button(2)->isEnabled();
    // isHidden() reports the field's own flag, while isVisible() would also be false whenever the
    // dialog itself is not on screen.
    v.scanAgeShown = !m_scanAge->isHidden();
    return v;
}

void CMuxSetup::accept() {
    // The first field with unacceptable text gets the focus and the dialog stays open with nothing
    // written. A hidden scan age is skipped, since the user could not correct it.
    for (QLineEdit* edit : {m_preambles, m_retries, m_scanAge}) {
        if (!edit->isHidden() && !edit->hasAcceptableInput()) {
            edit->setFocus();
            return;
        }
    }
    // A failed server call is shown by the boundary; the dialog closes either way, as the
    // writes before it have reached the multiplexer.
    kv::ui::RunGuarded("Multiplexor Setup", [this] {
        kv::launcher::WriteMuxSetup(m_connection, m_server, m_bound, Values());
    });
    QDialog::accept();
}

// Returning true marks the request as handled, so Qt does not go on to its own What's This
// handling.
bool CMuxSetup::event(QEvent* event) {
    if (event->type() == QEvent::WhatsThis) {
        kv::ui::RunGuarded("Multiplexor Setup help",
                           [] { CKvHelp::Instance()->ShowHelp(kHelpContext); });
        return true;
    }
    return QDialog::event(event);
}
