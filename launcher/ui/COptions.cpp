/*
 * Edits the port, polling and multiplexer settings and applies them on OK. The constructor builds
 * the controls, loads the stored values into m_loaded, closes the server's port so that the ports
 * can be listed, and then fills the controls. What is enabled or visible is worked out afterwards
 * from the filled controls, by the same methods that the click handlers use. On OK, Values() lays
 * the controls' contents over m_loaded, CheckOptions may refuse the result, and ApplyOptions
 * passes it on to the settings and the server.
 */
#include "ui/COptions.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/LauncherSettings.h"
#include "core/LauncherTexts.h"
#include "core/MuxTypeNames.h"
#include "core/SerialPortList.h"
#include "core/SettingsFile.h"
#include "kv/hartio/IKVHartIO.h"
#include "kv/platform/KvComError.h"
#include "kv/platform/Notifier.h"
#include "settings/CKvHelp.h"
#include "ui/ExceptionBoundary.h"
#include "ui/FileDialogFilter.h"
#include "ui/FileDialogStart.h"
#include "ui/ModalRunner.h"
#include "ui/QtNotifier.h"

using kv::launcher::OptionsValues;
using kv::ui::Guarded;

namespace {

constexpr const char* kSpecificTip = "Type polling address separated with a comma";
// Compared with the text of the type box exactly, including case; this name alone switches the
// dialog to the UDP controls.
constexpr const char* kGatewayName = "PF-WHA-GW";
// Stored by Values() in place of an address that is empty or half typed.
constexpr const char* kBlankAddress = "0.0.0.0";
constexpr int kAddressParts = 4;
constexpr int kMaxUdpPort = 65535;

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// Returns the widget with its own type, so that creating, naming and assigning fit in one
// expression.
template <class T>
T* Named(T* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

}  // namespace

// The order of the steps matters: controls before values, the port list before ShowValues looks an
// entry up in it, and the enabling methods last, because they read the check boxes.
COptions::COptions(kv::launcher::LauncherSettings& settings, IKVHartIO& server, QWidget* parent,
                   PortLister listPorts)
    : QDialog(parent), m_settings(settings), m_server(server), m_listPorts(std::move(listPorts)) {
    setObjectName(QStringLiteral("optionsDialog"));
    setWindowTitle(tr("34. Options"));
    // A caller may supply its own list of ports; without one the real serial ports are listed.
    if (!m_listPorts) {
        m_listPorts = [] { return kv::launcher::ListSerialPorts(); };
    }
    BuildControls();

    m_loaded = kv::launcher::LoadOptions(settings, settings.settingsPath);
    // The ports are probed with the launcher's own port shut; the server reopens it on its next
    // send, and Set Options reopens it after OK.
    kv::ui::RunGuarded("Options",
                       [&] { KvThrowIfFailed(m_server.CloseComPort(), "CloseComPort"); });
    // Runs even when closing the port failed, since the guard above keeps that error from leaving
    // the constructor. The list has to be filled before ShowValues, as an entry that is not in it
    // cannot be selected.
    FillPortList();
    ShowValues(m_loaded);
    // Below this user level the multiplexer can be neither switched on nor off, and its baud rate
    // is locked. OnUseMultiplexor tests the level again for the single baud buttons.
    if (settings.userLevel < kLevelForMultiplexer) {
        m_baudGroup->setEnabled(false);
        m_useMux->setEnabled(false);
    }
    // Setting a check box from code does not emit clicked, so the handlers have not run for the
    // loaded values and are called here by hand. The type box does signal from code, but just when
    // its text changes, so the last call covers a stored type equal to the one already shown.
    OnUseMultiplexor();
    EnablePollingControls(m_loaded.multidrop);
    ShowGatewayControls(m_muxType->currentText());
}

// Creates the controls, then the layouts, then the connections. With the connections last, filling
// the type list does not yet call ShowGatewayControls.
void COptions::BuildControls() {
    m_portList = Named(new QComboBox(this), "portList");
    m_portChoice = new QButtonGroup(this);
    const char* portNames[] = {"Com1", "Com2", "Com3", "Com4", "Other"};
    // The ids 0 to 4 are cast to and from PortChoice, so the order of the names must follow that
    // enum; "Other" is 4.
    for (int i = 0; i < 5; ++i) {
        auto* radio = Named(new QRadioButton(tr(portNames[i]), this), portNames[i]);
        radio->hide();  // the port list replaced these; they still carry the stored choice
        m_portChoice->addButton(radio, i);
    }
    // Hidden as well, but it still carries the stored port number from ShowValues to Values().
    m_otherPort = Named(new QLineEdit(this), "otherPortEdit");
    m_otherPort->hide();

    m_primary = Named(new QRadioButton(tr("Primary Master"), this), "primaryMasterRadio");
    m_secondary = Named(new QRadioButton(tr("Secondary Master"), this), "secondaryMasterRadio");
    m_allowMultidrop = Named(new QCheckBox(tr("Allow Multidrop"), this), "allowMultidropCheck");
    // With the box out of the user's reach, the loaded multidrop value goes back unchanged, and it
    // alone decides whether the polling controls are enabled.
    m_allowMultidrop->hide();
    m_rangeOption = Named(new QRadioButton(tr("Range"), this), "rangeRadio");
    m_specificOption = Named(new QRadioButton(tr("Specific"), this), "specificRadio");
    m_fromLabel = new QLabel(tr("From"), this);
    m_from = Named(new QSpinBox(this), "fromEdit");
    m_toLabel = new QLabel(tr("To"), this);
    m_to = Named(new QSpinBox(this), "toEdit");
    // The spin boxes keep each bound within the range by themselves; how the two relate to each
    // other is not checked here.
    for (QSpinBox* bound : {m_from, m_to}) {
        bound->setRange(0, kv::launcher::kMaxPollingAddress);
    }
    m_specific = Named(new QLineEdit(this), "specificEdit");
    m_specific->setToolTip(tr(kSpecificTip));
    m_useFile = Named(new QCheckBox(tr("Load Device Addresses from File"), this), "useFileCheck");
    m_filePath = Named(new QLineEdit(this), "filePathEdit");
    auto* newFile = Named(new QPushButton(tr("New File"), this), "newFileButton");
    m_useHartServer = Named(new QCheckBox(tr("Use HART server"), this), "useHartServerCheck");
    m_useMux = Named(new QCheckBox(tr("Use Multiplexor"), this), "useMuxCheck");
    m_muxType = Named(new QComboBox(this), "muxTypeCombo");
    // Being editable, the box can also show a stored type name that is not in the list, and the
    // user can type one.
    m_muxType->setEditable(true);
    QStringList names;
    for (const auto& entry : kv::launcher::kMuxTypes) {
        names << QString::fromLatin1(entry.name);
    }
    names.sort();  // the list is sorted, as the settings name types by text
    m_muxType->addItems(names);

    m_baudGroup = Named(new QGroupBox(tr("Baud Rate"), this), "baudGroup");
    m_baud = new QButtonGroup(this);
    auto* baudLayout = new QHBoxLayout(m_baudGroup);
    // The id is the index into kMuxBauds and is what baudIndex stores, so reordering that table
    // changes the meaning of stored settings.
    for (int i = 0; i < 3; ++i) {
        auto* radio = new QRadioButton(QString::number(kv::launcher::kMuxBauds[i]), m_baudGroup);
        radio->setObjectName(QStringLiteral("baud%1Radio").arg(kv::launcher::kMuxBauds[i]));
        m_baud->addButton(radio, i);
        baudLayout->addWidget(radio);
    }

    m_nodesGroup = Named(new QGroupBox(tr("Nodes Search"), this), "nodesGroup");
    m_allNodes = Named(new QRadioButton(tr("Scan all nodes"), m_nodesGroup), "allNodesRadio");
    m_selectedNodes =
        Named(new QRadioButton(tr("Selected nodes"), m_nodesGroup), "selectedNodesRadio");
    m_nodesLabel = new QLabel(tr("Select nodes"), m_nodesGroup);
    m_nodes = Named(new QListWidget(m_nodesGroup), "nodeList");
    // A plain click switches one node on or off without clearing the others. The row number is the
    // node number, which ShowValues and Values() rely on.
    m_nodes->setSelectionMode(QAbstractItemView::MultiSelection);
    for (int node = 0; node < kv::launcher::kMuxNodeCount; ++node) {
        m_nodes->addItem(QStringLiteral("Node %1").arg(node));
    }
    m_nodes->setMaximumHeight(90);
    auto* nodesLayout = new QGridLayout(m_nodesGroup);
    nodesLayout->addWidget(m_allNodes, 0, 0);
    nodesLayout->addWidget(m_selectedNodes, 1, 0);
    nodesLayout->addWidget(m_nodesLabel, 0, 1);
    nodesLayout->addWidget(m_nodes, 1, 1, 2, 1);

    m_udpGroup = Named(new QGroupBox(tr("UDP"), this), "udpGroup");
    m_ipAddress = Named(new QLineEdit(m_udpGroup), "ipAddressEdit");
    const QString octet = QStringLiteral("(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])");
    m_ipAddress->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^%1(\\.%1){3}$").arg(octet)), m_ipAddress));
    m_udpPort = Named(new QLineEdit(m_udpGroup), "udpPortEdit");
    m_udpPort->setValidator(new QIntValidator(0, kMaxUdpPort, m_udpPort));
    auto* udpLayout = new QFormLayout(m_udpGroup);
    udpLayout->addRow(tr("Address"), m_ipAddress);
    udpLayout->addRow(tr("Port"), m_udpPort);

    auto* portBox = new QGroupBox(tr("Port"), this);
    auto* portLayout = new QFormLayout(portBox);
    portLayout->addRow(tr("COM port"), m_portList);
    // Adding the buttons to a layout inside portBox makes that box their parent, and radio buttons
    // without a group exclude each other per parent. This keeps the master pair apart from the
    // Range and Specific pair in pollBox, although all four were created on the dialog. Putting
    // both pairs into one box would let just one of the four be checked.
    auto* masterRow = new QHBoxLayout;
    masterRow->addWidget(m_primary);
    masterRow->addWidget(m_secondary);
    portLayout->addRow(masterRow);
    portLayout->addRow(m_useHartServer);

    auto* pollBox = new QGroupBox(tr("HART Polling"), this);
    auto* pollLayout = new QGridLayout(pollBox);
    pollLayout->addWidget(m_rangeOption, 0, 0);
    pollLayout->addWidget(m_fromLabel, 0, 1);
    pollLayout->addWidget(m_from, 0, 2);
    pollLayout->addWidget(m_toLabel, 0, 3);
    pollLayout->addWidget(m_to, 0, 4);
    pollLayout->addWidget(m_specificOption, 1, 0);
    pollLayout->addWidget(m_specific, 1, 1, 1, 4);
    pollLayout->addWidget(m_useFile, 2, 0, 1, 5);
    pollLayout->addWidget(m_filePath, 3, 0, 1, 4);
    pollLayout->addWidget(newFile, 3, 4);

    auto* muxBox = new QGroupBox(tr("Multiplexer"), this);
    auto* muxLayout = new QVBoxLayout(muxBox);
    auto* muxRow = new QHBoxLayout;
    muxRow->addWidget(m_useMux);
    muxRow->addWidget(m_muxType, 1);
    muxLayout->addLayout(muxRow);
    muxLayout->addWidget(m_baudGroup);
    muxLayout->addWidget(m_nodesGroup);
    muxLayout->addWidget(m_udpGroup);

    auto* buttons = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    buttons->setObjectName(QStringLiteral("optionsButtons"));
    auto* left = new QVBoxLayout;
    left->addWidget(portBox);
    left->addWidget(pollBox);
    left->addStretch(1);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addWidget(muxBox);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &COptions::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &COptions::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this,
            Guarded("Options help", [] { CKvHelp::Instance()->ShowHelp(kHelpTopic); }));
    // Connected to clicked, not toggled, so that loading a stored tick does not open the file
    // dialog; the other check boxes and radio buttons follow the same pattern.
    connect(m_useFile, &QCheckBox::clicked, this,
            Guarded("Load from file", [this] { OnLoadAddressesFromFile(); }));
    connect(newFile, &QPushButton::clicked, this, Guarded("New File", [this] { OnNewFile(); }));
    connect(m_useMux, &QCheckBox::clicked, this,
            Guarded("Use Multiplexor", [this] { OnUseMultiplexor(); }));
    connect(m_useHartServer, &QCheckBox::clicked, this,
            Guarded("Use HART server", [this] { OnUseHartServer(); }));
    connect(m_allowMultidrop, &QCheckBox::clicked, this,
            Guarded("Allow Multidrop", [this] { OnAllowMultidrop(); }));
    connect(m_allNodes, &QRadioButton::clicked, this,
            Guarded("Scan all nodes", [this] { OnScanAllNodes(); }));
    connect(m_selectedNodes, &QRadioButton::clicked, this,
            Guarded("Selected nodes", [this] { OnSelectedNodes(); }));
    // Follows the text and not the index, so a typed name switches the controls as well as a
    // chosen one.
    connect(
        m_muxType, &QComboBox::currentTextChanged, this,
        Guarded("Multiplexer type", [this](const QString& text) { ShowGatewayControls(text); }));
}

void COptions::FillPortList() {
    for (const std::string& entry : m_listPorts()) {
        m_portList->addItem(Q(entry));
    }
}

// portChoice must be 0 to 4 and baudIndex 0 to 2, because a button group returns null for an id it
// does not have.
void COptions::ShowValues(const OptionsValues& v) {
    m_portChoice->button(static_cast<int>(v.portChoice))->setChecked(true);
    m_otherPort->setText(QString::number(v.otherPort));
    // Exactly this entry: "COM1" must never select "COM10".
    m_portList->setCurrentIndex(m_portList->findText(Q(v.selectedPortEntry), Qt::MatchExactly));
    (v.primaryMaster ? m_primary : m_secondary)->setChecked(true);
    m_allowMultidrop->setChecked(v.multidrop);
    (v.pollingOption == kv::launcher::PollingOption::Range ? m_rangeOption : m_specificOption)
        ->setChecked(true);
    m_from->setValue(v.from);
    m_to->setValue(v.to);
    m_specific->setText(Q(v.specific));
    m_useFile->setChecked(v.useFile);
    m_filePath->setText(Q(v.filePath));
    m_useHartServer->setChecked(v.hartServer);
    m_useMux->setChecked(v.mux);
    m_muxType->setCurrentText(Q(v.muxTypeName));
    m_baud->button(v.baudIndex)->setChecked(true);
    (v.scanAllNodes ? m_allNodes : m_selectedNodes)->setChecked(true);
    for (int node = 0; node < kv::launcher::kMuxNodeCount; ++node) {
        // Bit n of the mask stands for node n: a mask of 5 selects Node 0 and Node 2. With all
        // nodes scanned the list starts without a selection, whatever the mask holds.
        m_nodes->item(node)->setSelected(!v.scanAllNodes && ((v.selectedNodes >> node) & 1u) != 0);
    }
    int parts = 0;
    const std::vector<std::string> address =
        kv::launcher::SplitAddressList(v.ipAddress, '.', parts);
    // Text that does not split into four parts is not shown; the field stays empty instead.
    m_ipAddress->setText(parts == kAddressParts ? Q(v.ipAddress) : QString());
    m_udpPort->setText(QString::number(v.udpPort));
}

OptionsValues COptions::Values() const {
    // Starting from the loaded values keeps whatever this method does not overwrite.
    OptionsValues v = m_loaded;
    // checkedId() is -1 when no button is checked; max turns that into 0, the first choice. The
    // baud index below is treated the same way.
    v.portChoice = static_cast<kv::launcher::PortChoice>(std::max(0, m_portChoice->checkedId()));
    v.otherPort = m_otherPort->text().toInt();
    // Without a selected entry the result is an empty string.
    v.selectedPortEntry =
        m_portList->currentIndex() >= 0 ? m_portList->currentText().toStdString() : std::string();
    v.primaryMaster = m_primary->isChecked();
    v.multidrop = m_allowMultidrop->isChecked();
    v.pollingOption = m_rangeOption->isChecked() ? kv::launcher::PollingOption::Range
                                                 : kv::launcher::PollingOption::Specific;
    v.from = m_from->value();
    v.to = m_to->value();
    v.specific = m_specific->text().toStdString();
    v.useFile = m_useFile->isChecked();
    v.filePath = m_filePath->text().toStdString();
    v.hartServer = m_useHartServer->isChecked();
    v.mux = m_useMux->isChecked();
    v.muxTypeName = m_muxType->currentText().toStdString();
    v.baudIndex = std::max(0, m_baud->checkedId());
    v.scanAllNodes = m_allNodes->isChecked();
    // Rebuilds the mask from nothing, so that deselected nodes drop out: Node 0 and Node 2
    // selected give 1 | 4 = 5.
    v.selectedNodes = 0;
    for (int node = 0; node < kv::launcher::kMuxNodeCount; ++node) {
        if (m_nodes->item(node)->isSelected()) {
            v.selectedNodes |= 1u << node;
        }
    }
    // A half-typed address such as "10.0." fails the validator and is replaced by the blank
    // address.
    v.ipAddress =
        m_ipAddress->hasAcceptableInput() ? m_ipAddress->text().toStdString() : kBlankAddress;
    // An empty field gives port 0.
    v.udpPort = m_udpPort->text().toInt();
    return v;
}

// The gateway is reached over UDP, so the address and port take the place of the baud rate and
// node groups. Hidden controls keep their contents, and Values() still reads them.
void COptions::ShowGatewayControls(const QString& selection) {
    const bool gateway = selection == QLatin1String(kGatewayName);
    m_udpGroup->setVisible(gateway);
    m_baudGroup->setVisible(!gateway);
    m_nodesGroup->setVisible(!gateway);
}

void COptions::EnablePollingControls(bool enabled) {
    for (QWidget* w : std::initializer_list<QWidget*>{m_rangeOption, m_specificOption, m_fromLabel,
                                                      m_from, m_toLabel, m_to, m_specific}) {
        w->setEnabled(enabled);
    }
}

// Runs at start, on a click, and when OnUseHartServer clears the box. The baud buttons need both
// the multiplexer and the user level, the other controls just the multiplexer.
void COptions::OnUseMultiplexor() {
    const bool mux = m_useMux->isChecked();
    const bool levelAllows = m_settings.userLevel >= kLevelForMultiplexer;
    for (QAbstractButton* radio : m_baud->buttons()) {
        radio->setEnabled(mux && levelAllows);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{m_nodes, m_nodesLabel, m_allNodes,
                                                      m_selectedNodes, m_ipAddress, m_udpPort}) {
        w->setEnabled(mux);
    }
    // The node list is of use just for selected nodes, so its visibility follows the radio button,
    // even while the multiplexer is off.
    m_nodes->setVisible(!m_allNodes->isChecked());
    m_nodesLabel->setVisible(!m_allNodes->isChecked());
    // The multiplexer and the HART server exclude each other. setChecked does not emit clicked, so
    // clearing one box does not call the other's handler in turn.
    if (mux) {
        m_useHartServer->setChecked(false);
    }
}

// Ticking the server clears the multiplexer, and the call then greys out its controls, which the
// clearing alone would not do. Unticking the server does not bring the multiplexer back.
void COptions::OnUseHartServer() {
    if (m_useHartServer->isChecked()) {
        m_useMux->setChecked(false);
        OnUseMultiplexor();
    }
}

void COptions::OnAllowMultidrop() {
    EnablePollingControls(m_allowMultidrop->isChecked());
}

// Hides the list without clearing it, so going back to "Selected nodes" shows the same selection
// again.
void COptions::OnScanAllNodes() {
    m_nodes->setEnabled(false);
    m_nodes->hide();
    m_nodesLabel->hide();
}

void COptions::OnSelectedNodes() {
    m_nodesLabel->show();
    m_nodes->show();
    m_nodes->setEnabled(true);
}

// Ticking the box asks for a file at once; unticking leaves the path in its field.
void COptions::OnLoadAddressesFromFile() {
    if (m_useFile->isChecked()) {
        OnNewFile();
    }
}

// Save mode lets the user name a file that does not exist yet, and the default suffix turns
// "plant" into "plant.dev". Just the path is taken over here, and after a cancel the old one
// stays.
void COptions::OnNewFile() {
    QFileDialog dialog(this, tr("New File"), kv::ui::FileDialogStartFolder(QString()));
    dialog.setObjectName(QStringLiteral("deviceListFileDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("dev"));
    dialog.setNameFilter(
        kv::ui::FileDialogFilter(kv::launcher::LauncherText(kv::launcher::text::kDeviceListFilter)));
    if (kv::ui::RunModal(dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        m_filePath->setText(dialog.selectedFiles().front());
    }
}

// After the message the focus goes to the field to correct. A wrong port leads to the port list,
// since the edit that holds the other port's number is hidden.
void COptions::Refuse(const kv::launcher::OptionsRefusal& refusal) {
    kv::platform::GetNotifier().MessageBox(refusal.text, m_settings.productTitle,
                                           MB_OK | MB_ICONWARNING,
                                           kv::ui::QtNotifier::WindowToken(this));
    using Field = kv::launcher::OptionsRefusal::Field;
    switch (refusal.field) {
        case Field::From:
            m_from->setFocus();
            break;
        case Field::To:
            m_to->setFocus();
            break;
        case Field::Specific:
            m_specific->setFocus();
            break;
        case Field::OtherPort:
            m_portList->setFocus();
            break;
    }
}

// A refusal returns before QDialog::accept, so the dialog stays open for a correction. An
// exception skips that call too, because it sits inside the guarded block.
void COptions::accept() {
    kv::ui::RunGuarded("Options OK", [this] {
        const OptionsValues values = Values();
        if (const auto refusal = kv::launcher::CheckOptions(values)) {
            Refuse(*refusal);
            return;
        }
        // A non-zero result means the settings could not be saved; the user is told, and the
        // dialog still closes as accepted.
        if (const int error = kv::launcher::ApplyOptions(values, m_settings, m_server);
            error != 0) {
            kv::platform::GetNotifier().MessageBox(
                kv::launcher::SettingsNotSavedText(m_settings.settingsPath, error),
                m_settings.productTitle, MB_OK | MB_ICONWARNING,
                kv::ui::QtNotifier::WindowToken(this));
        }
        QDialog::accept();
    });
}

bool COptions::event(QEvent* event) {
    // F1 that no control took, and the title bar's help, open the Options page.
    const bool f1 =
        event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1;
    // Returning true ends the handling here, so the key or help request is not passed on to
    // QDialog or the parent.
    if (f1 || event->type() == QEvent::WhatsThis) {
        kv::ui::RunGuarded("Options help", [] { CKvHelp::Instance()->ShowHelp(kHelpTopic); });
        return true;
    }
    return QDialog::event(event);
}
