#include "dialogs/CJvpFirmwareInfoDlg.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <string>

#include "dialogs/DialogLayout.h"

namespace kv::jvp4000 {

namespace {

struct JvpFieldRow {
    int id;
    const char* label;
    std::string JvpFirmwareFields::*value;
};

constexpr JvpFieldRow kJvpRows[] = {
    {CJvpFirmwareInfoDlg::kDeviceId, "Device ID", &JvpFirmwareFields::deviceId},
    {CJvpFirmwareInfoDlg::kVersion, "Version", &JvpFirmwareFields::version},
    {CJvpFirmwareInfoDlg::kBuilt, "Built", &JvpFirmwareFields::buildDate},
    {CJvpFirmwareInfoDlg::kCheckSum, "CheckSum", &JvpFirmwareFields::checksum},
    {CJvpFirmwareInfoDlg::kNvmVersion, "NVM Version", &JvpFirmwareFields::nvmVersion},
};

constexpr int kJvpFieldWidth = 140;

}  // namespace

CJvpFirmwareInfoDlg::CJvpFirmwareInfoDlg(QWidget* parent)
    : DialogBase(parent, Frame::WithSystemMenu) {
    setObjectName(QStringLiteral("firmwareInfoDialog"));
    setWindowTitle(QStringLiteral("Firmware Information"));
    auto* form = new QFormLayout;
    for (const JvpFieldRow& row : kJvpRows) {
        auto* field = Named(new QLineEdit(this), row.id);
        field->setReadOnly(true);
        field->setMinimumWidth(kJvpFieldWidth);
        form->addRow(QString::fromUtf8(row.label), field);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(kv::dialogs::ButtonRow({MakeButton(IDOK, QStringLiteral("OK"), true)}));
}

QLineEdit* CJvpFirmwareInfoDlg::Field(int id) const {
    return findChild<QLineEdit*>(kv::dialogs::ControlName(id));
}

void CJvpFirmwareInfoDlg::OnInitDialog() {
    const JvpFirmwareFields fields = ReadJvpFirmwareInfo();
    for (const JvpFieldRow& row : kJvpRows) {
        Field(row.id)->setText(QString::fromStdString(fields.*row.value));
    }
}

void ShowJvpFirmwareInfo() {
    CJvpFirmwareInfoDlg dialog;
    dialog.DoModal();
}

}  // namespace kv::jvp4000
