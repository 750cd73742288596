#include "basicsetup/CBasicSetup.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <vector>

#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/hartcmds/variables/CKvHartVariableEnum.h"
#include "maintenance/DeviceValues.h"
#include "sheet/LevelPages.h"
#include "sheet/LevelSheet.h"

namespace kv::level38900 {
namespace {

constexpr std::size_t At(SetupEntry entry) { return static_cast<std::size_t>(entry); }

// The template's label texts, shown until the variables' display names replace them.
constexpr const char* kEntryLabels[kSetupEntryCount] = {
    "Tag Name",       "Descriptor",      "Message",          "Date (DD/MM/YY)",
    "Assembly Number", "Polling Address", "Level SG Calibration", "Level SG Service",
    "Low SG Service", "High SG Service", "Low SG\nCalibration", "High SG\nCalibration",
    "LRV",            "URV",             "Transmitter Mode", "Transmitter Mounting",
    "Transmitter Action", "Display Language",
};
constexpr int kTextLimits[] = {8, 16, 32};

bool IsLevelControl(SetupEntry entry) {
    return entry == SetupEntry::CalLevel || entry == SetupEntry::SerLevel;
}
bool IsInterfaceControl(SetupEntry entry) {
    return entry >= SetupEntry::SerInterfaceL && entry <= SetupEntry::CalInterfaceH;
}

}  // namespace

CBasicSetup::CBasicSetup(LevelSheet* sheet, QWidget* parent)
    : kv::ui::PropertyPage(QStringLiteral("Basic Setup"), parent), m_sheet(sheet) {
    auto* layout = new QGridLayout(this);
    auto* ident = new QGroupBox(this);
    auto* identLayout = new QGridLayout(ident);
    m_serviceGroup = new QGroupBox(QStringLiteral("Level transmitter"), this);
    auto* sgLayout = new QGridLayout(m_serviceGroup);
    auto* transmitter = new QGroupBox(QStringLiteral("Transmitter"), this);
    auto* transmitterLayout = new QGridLayout(transmitter);
    auto* signal = new QGroupBox(QStringLiteral("Signal Range"), this);
    auto* signalLayout = new QGridLayout(signal);
    for (std::size_t i = 0; i < kSetupEntryCount; ++i) {
        const auto entry = static_cast<SetupEntry>(i);
        m_labels[i] = new QLabel(QString::fromLatin1(kEntryLabels[i]), this);
        QWidget* control = nullptr;
        if (IsSetupList(entry)) {
            auto* list = new QComboBox(this);
            connect(list, qOverload<int>(&QComboBox::activated), this, [this, entry](int index) {
                m_model.SelectList(entry, index);
                SetModified(m_model.ApplyEnabled());
                ShowEntries();
            });
            m_lists[i] = list;
            control = list;
        } else {
            auto* edit = new QLineEdit(this);
            if (i < std::size(kTextLimits)) {
                edit->setMaxLength(kTextLimits[i]);
            }
            connect(edit, &QLineEdit::textEdited, this, [this, entry](const QString& text) {
                m_model.EditText(entry, text.toStdString());
                m_apply->setEnabled(m_model.ApplyEnabled());
            });
            m_edits[i] = edit;
            control = edit;
        }
        QGridLayout* target = identLayout;
        int row = static_cast<int>(i);
        if (IsSetupList(entry)) {
            target = transmitterLayout;
            row = static_cast<int>(i - At(SetupEntry::Service));
        } else if (IsLevelControl(entry) || IsInterfaceControl(entry)) {
            target = sgLayout;
            row = static_cast<int>(i - At(SetupEntry::CalLevel));
        } else if (entry == SetupEntry::Lrv || entry == SetupEntry::Urv) {
            target = signalLayout;
            row = static_cast<int>(i - At(SetupEntry::Lrv));
        }
        target->addWidget(m_labels[i], row, 0);
        target->addWidget(control, row, 1);
    }
    m_recordSg = new QPushButton(QStringLiteral("&Record SG"), m_serviceGroup);
    m_recordInterfaceSg = new QPushButton(QStringLiteral("&Record Low/High SG"), m_serviceGroup);
    sgLayout->addWidget(m_recordSg, 7, 1);
    sgLayout->addWidget(m_recordInterfaceSg, 8, 1);
    m_zero = new QPushButton(QStringLiteral("&ZERO"), signal);
    m_span = new QPushButton(QStringLiteral("&SPAN"), signal);
    signalLayout->addWidget(m_zero, 2, 0);
    signalLayout->addWidget(m_span, 2, 1);
    m_apply = new QPushButton(QStringLiteral("&Apply"), this);
    layout->addWidget(ident, 0, 0, 2, 1);
    layout->addWidget(transmitter, 0, 1);
    layout->addWidget(m_serviceGroup, 1, 1);
    layout->addWidget(signal, 2, 0);
    layout->addWidget(m_apply, 2, 1, Qt::AlignRight | Qt::AlignBottom);
    const auto run = [this](void (BasicSetupModel::*action)()) {
        return [this, action] {
            (m_model.*action)();
            ShowEntries();
        };
    };
    connect(m_recordSg, &QPushButton::clicked, this, run(&BasicSetupModel::OnRecordSg));
    connect(m_recordInterfaceSg, &QPushButton::clicked, this,
            run(&BasicSetupModel::OnRecordInterfaceSg));
    connect(m_zero, &QPushButton::clicked, this, run(&BasicSetupModel::OnZero));
    connect(m_span, &QPushButton::clicked, this, run(&BasicSetupModel::OnSpan));
    connect(m_apply, &QPushButton::clicked, this, run(&BasicSetupModel::OnApply));
}

CBasicSetup::~CBasicSetup() = default;

void CBasicSetup::FillLists() {
    for (std::size_t i = At(SetupEntry::Service); i < kSetupEntryCount; ++i) {
        QComboBox* list = m_lists[i];
        list->clear();
        const auto* variable = dynamic_cast<const CKvHartVariableEnum*>(
            kv::pallas::DeviceValue(SetupEntryVariable(static_cast<SetupEntry>(i))));
        if (variable == nullptr) {
            continue;
        }
        std::vector<std::string> names;
        variable->GetEnumList(names);
        for (const std::string& name : names) {
            list->addItem(QString::fromStdString(name));
        }
    }
}

void CBasicSetup::OnInitDialog() {
    FillLists();
    for (std::size_t i = 0; i < kSetupEntryCount; ++i) {
        const CKvHartVariable* variable =
            kv::pallas::DeviceValue(SetupEntryVariable(static_cast<SetupEntry>(i)));
        if (variable != nullptr && *variable->GetDisplayName() != '\0') {
            m_labels[i]->setText(QString::fromLatin1(variable->GetDisplayName()));
        }
    }
    m_model.DiscardChanges();
    m_apply->setEnabled(false);
}

void CBasicSetup::OnSetActive() {
    m_model.EnableEditing(m_model.Access().IsDeviceMode(kLevelModeSetup, false));
}

void CBasicSetup::ShowEntries() {
    m_showing = true;
    const bool level = m_model.LevelLayout();
    for (std::size_t i = 0; i < kSetupEntryCount; ++i) {
        const auto entry = static_cast<SetupEntry>(i);
        QWidget* control = m_edits[i] != nullptr ? static_cast<QWidget*>(m_edits[i]) : m_lists[i];
        if (m_edits[i] != nullptr) {
            const QString text = QString::fromStdString(m_model.Text(entry));
            if (m_edits[i]->text() != text) {
                m_edits[i]->setText(text);
            }
        } else if (m_lists[i]->currentIndex() != m_model.ListIndex(entry)) {
            m_lists[i]->setCurrentIndex(m_model.ListIndex(entry));
        }
        control->setEnabled(m_model.EditingEnabled());
        if (IsLevelControl(entry) || IsInterfaceControl(entry)) {
            const bool shown = IsLevelControl(entry) == level;
            control->setVisible(shown);
            m_labels[i]->setVisible(shown);
        }
    }
    m_serviceGroup->setTitle(level ? QStringLiteral("Level transmitter")
                                   : QStringLiteral("Interface transmitter"));
    m_recordSg->setVisible(level);
    m_recordInterfaceSg->setVisible(!level);
    for (QPushButton* button : {m_recordSg, m_recordInterfaceSg, m_zero, m_span}) {
        button->setEnabled(m_model.EditingEnabled());
    }
    m_apply->setEnabled(m_model.ApplyEnabled());
    m_showing = false;
}

void CBasicSetup::Notify(BasicSetupNotice notice) {
    if (m_sheet != nullptr) {
        m_sheet->PostBasicSetupNotice(notice);
    }
}

void CBasicSetup::TagChanged() {
    if (m_sheet != nullptr) {
        m_sheet->PostTagChanged();
    }
}

void CBasicSetup::RescaleTrend() { Notify(BasicSetupNotice::RescaleLevelAxis); }

void CBasicSetup::FocusEntry(SetupEntry entry) {
    if (QLineEdit* edit = Edit(entry)) {
        edit->setFocus();
        edit->selectAll();
    }
}

void CBasicSetup::SetWaitCursor(bool on) {
    m_waitCursors.Set(on);
}

CBasicSetup* InstallLevelBasicSetupPage(LevelPages& pages, LevelSheet& sheet) {
    auto* page = new CBasicSetup(&sheet);
    pages.Install(LevelPage::BasicSetup, page);
    return page;
}

}  // namespace kv::level38900
