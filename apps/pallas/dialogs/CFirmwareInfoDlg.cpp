#include "dialogs/CFirmwareInfoDlg.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <string>

#include "dialogs/DialogLayout.h"

namespace kv::pallas {

namespace {

struct FieldRow {
    int id;
    const char* label;
    std::string FirmwareInfoFields::*value;
};

constexpr FieldRow kRows[] = {
    {CFirmwareInfoDlg::kManufacturer, "Manufacturer", &FirmwareInfoFields::manufacturer},
    {CFirmwareInfoDlg::kModel, "Model", &FirmwareInfoFields::model},
    {CFirmwareInfoDlg::kDeviceId, "Device ID", &FirmwareInfoFields::deviceId},
    {CFirmwareInfoDlg::kSerialNumber, "Device Serial Number", &FirmwareInfoFields::serialNumber},
    {CFirmwareInfoDlg::kMacAddress, "MAC Address", &FirmwareInfoFields::macAddress},
    {CFirmwareInfoDlg::kCmdRev, "Univ Cmd Rev", &FirmwareInfoFields::cmdRev},
    {CFirmwareInfoDlg::kTxRev, "Trans Cmd Rev", &FirmwareInfoFields::txRev},
    {CFirmwareInfoDlg::kHwRev, "Hardware Rev", &FirmwareInfoFields::hwRev},
    {CFirmwareInfoDlg::kSwRev, "Software Rev", &FirmwareInfoFields::swRev},
};

constexpr int kFieldWidth = 220;

}  // namespace

CFirmwareInfoDlg::CFirmwareInfoDlg(QWidget* parent)
    : DialogBase(parent, Frame::WithSystemMenu) {
    setObjectName(QStringLiteral("firmwareInfoDialog"));
    setWindowTitle(QStringLiteral("Firmware Information"));
    auto* form = new QFormLayout;
    for (const FieldRow& row : kRows) {
        auto* field = Named(new QLineEdit(this), row.id);
        field->setReadOnly(true);
        field->setMinimumWidth(kFieldWidth);
        form->addRow(QString::fromUtf8(row.label), field);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(kv::dialogs::ButtonRow({MakeButton(IDOK, QStringLiteral("OK"), true)}));
}

CFirmwareInfoDlg::CFirmwareInfoDlg(const FirmwareValues& values, QWidget* parent)
    : CFirmwareInfoDlg(parent) {
    m_values = values;
}

QLineEdit* CFirmwareInfoDlg::Field(int id) const {
    return findChild<QLineEdit*>(kv::dialogs::ControlName(id));
}

void CFirmwareInfoDlg::OnInitDialog() {
    Show(FirmwareInfoFor(m_values ? *m_values : ReadFirmwareValues()));
}

void CFirmwareInfoDlg::Show(const FirmwareInfoFields& fields) {
    for (const FieldRow& row : kRows) {
        Field(row.id)->setText(QString::fromStdString(fields.*row.value));
    }
}

void ShowFirmwareInfo() {
    CFirmwareInfoDlg dialog;
    dialog.DoModal();
}

}  // namespace kv::pallas
