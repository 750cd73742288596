/*
 * Builds the memory dialog and turns each press of OK into one read. The typed text is first
 * copied into the public members, and the read works from those. It then goes either through the
 * hook, when one is set, or through the device object, where both the address and the reply travel
 * in variables of the current maps rather than as arguments. Both ways end in the same formatter,
 * which fills m_Value and the value field.
 */
#include "dialogs/CDebugDlg.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <array>
#include <optional>
#include <vector>

#include "device/CHartDevice.h"
#include "dialogs/DialogLayout.h"
#include "dialogs/MemoryView.h"
#include "kv/hartcmds/commands/CHartCmdMap.h"
#include "kv/hartcmds/values/CVarValue.h"
#include "kv/hartcmds/variables/CHartVariableMap.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/hartio/CmdCtrlBlock.h"

namespace {

constexpr const char* kAddressVariable = "MemoryAddress";
constexpr const char* kNoMemoryData =
    "The command map does not say where HART command 129 answers the memory data.";
// The position in this list is the button's id in the group and so the m_DisplayType handed to the
// formatter; reordering the texts would change what each choice means.
constexpr std::array<const char*, 5> kDisplayTypeTexts = {"Integer", "Unsigned Int", "Long",
                                                          "Floating Point", "Character String"};
constexpr int kEditWidth = 140;
constexpr int kMargin = 12;

// The address as one element of the variable's own width (the typed access copies bytes).
void StoreAddress(CKvHartVariable& variable, std::uint32_t address) {
    const CVarValue* storage = variable.GetVarValue();
    // A variable without storage counts as width 0 and takes the 32-bit branch.
    switch (storage != nullptr ? storage->GetElementSize() : 0) {
        case 1:
            // Narrowing keeps the low bits: 0x1234 is stored as 0x34 here, and 0x12345 as 0x2345
            // in the two-byte case.
            variable.SetValue(static_cast<std::uint8_t>(address));
            break;
        case 2:
            variable.SetValue(static_cast<std::uint16_t>(address));
            break;
        default:
            variable.SetValue(address);
            break;
    }
}

// Reads just enough elements to cover four bytes, rounding up (four of one byte, two of two, one
// of four), and appends each one high byte first: the 16-bit value 0x1234 becomes 0x12, 0x34.
template <class T>
void AppendElements(const CKvHartVariable& variable, std::vector<std::uint8_t>& bytes) {
    constexpr std::size_t kCount = (4 + sizeof(T) - 1) / sizeof(T);
    // Zeroed first, so an element that GetValue does not fill is appended as zeros.
    std::array<T, kCount> elements{};
    variable.GetValue(elements.data(), static_cast<std::int32_t>(kCount));
    for (const T element : elements) {
        // Testing before the decrement lets the unsigned counter stop after 0 without wrapping;
        // for a two-byte element the shifts are 8 and 0.
        for (std::size_t shift = sizeof(T); shift-- > 0;) {
            bytes.push_back(static_cast<std::uint8_t>(element >> (8 * shift)));
        }
    }
}

// The first four bytes of the memory data in the order they came on the wire (elements wider
// than a byte are stored as numbers, most significant byte first on the wire).
kv::dialogs::MemoryBytes FirstFourBytes(const CKvHartVariable& variable) {
    std::vector<std::uint8_t> bytes;
    const CVarValue* storage = variable.GetVarValue();
    // Missing storage and widths other than 2 and 4 are read as single bytes.
    switch (storage != nullptr ? storage->GetElementSize() : 1) {
        case 2:
            AppendElements<std::uint16_t>(variable, bytes);
            break;
        case 4:
            AppendElements<std::uint32_t>(variable, bytes);
            break;
        default:
            AppendElements<std::uint8_t>(variable, bytes);
            break;
    }
    kv::dialogs::MemoryBytes first{};
    // Each branch above has appended exactly four bytes, which is what this copy relies on; a new
    // element width must keep to that.
    std::copy_n(bytes.begin(), first.size(), first.begin());
    return first;
}

// Finds the data variable through the map's reply list, so its name need not be known here. Null
// when there is no map or the reply holds nothing but the address.
CKvHartVariable* MemoryDataVariable(CHartCmdMap* map) {
    std::vector<CKvHartVariable*> reply;
    if (map != nullptr) {
        map->GetRspVariablesFor(CDebugDlg::kMemoryReadCommand, reply);
    }
    for (CKvHartVariable* variable : reply) {
        if (variable != nullptr && std::string_view(variable->Name()) != kAddressVariable) {
            return variable;
        }
    }
    return nullptr;
}

}  // namespace

CDebugDlg::CDebugDlg(QWidget* parent)
    : DialogBase(parent, Frame::WithoutSystemMenu),
      m_addressEdit(Named(new QLineEdit(this), kIdAddress)),
      m_nameEdit(Named(new QLineEdit(this), kIdName)),
      m_valueEdit(Named(new QLineEdit(this), kIdValue)),
      m_displayTypes(new QButtonGroup(this)) {
    setObjectName(QStringLiteral("debugDialog"));
    setWindowTitle(tr("Debug"));
    auto* fields = new QGridLayout;
    const std::array<std::pair<QLineEdit*, QString>, 3> rows = {
        {{m_addressEdit, tr("Address")}, {m_nameEdit, tr("Name")}, {m_valueEdit, tr("Value")}}};
    for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
        rows[row].first->setMinimumWidth(kEditWidth);
        fields->addWidget(rows[row].first, row, 0);
        fields->addWidget(new QLabel(rows[row].second, this), row, 1);
    }

    auto* types = new QVBoxLayout;
    for (int index = 0; index < static_cast<int>(kDisplayTypeTexts.size()); ++index) {
        auto* radio = Named(new QRadioButton(tr(kDisplayTypeTexts[index]), this),
                            kIdFirstDisplayType + index);
        // The same index gives the control id and the group id: "Floating Point" is index 3,
        // control 1178.
        m_displayTypes->addButton(radio, index);
        types->addWidget(radio);
    }
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(MakeButton(IDOK, tr("OK"), true));
    buttons->addWidget(MakeButton(IDCANCEL, tr("Cancel"), false));
    buttons->addStretch(1);
    auto* lower = new QHBoxLayout;
    lower->addLayout(types);
    lower->addStretch(1);
    lower->addLayout(buttons);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    column->addLayout(fields);
    column->addLayout(lower);
    // Keeps the window from being made smaller than its contents need.
    column->setSizeConstraint(QLayout::SetMinimumSize);
}

void CDebugDlg::ReadFields() {
    // -1 when no button is checked, the same value m_DisplayType starts with.
    m_DisplayType = m_displayTypes->checkedId();
    m_Address = m_addressEdit->text().toStdString();
    m_Value = m_valueEdit->text().toStdString();
}

void CDebugDlg::OnOK() {
    // Must come first, because ReadMemory takes the address and display type from the members and
    // not from the widgets.
    ReadFields();
    ReadMemory();
}

void CDebugDlg::ReadMemory() {
    // Tested before anything else, since GetInstance(true) below would create a device object in a
    // program that works without one.
    if (m_readHook) {
        m_Value = kv::dialogs::FormatMemoryBytes(m_DisplayType,
                                                 m_readHook(kv::dialogs::ParseHexAddress(m_Address)));
        m_valueEdit->setText(QString::fromStdString(m_Value));
        return;
    }
    // Waits for the server, shows errors and does not throw, so a failed exchange comes back as
    // false rather than as an exception.
    CmdCtrlBlock block(1, 1);
    CHartDevice& device = *CHartDevice::GetInstance(true);
    CHartVariableMap* variables = device.GetCurrentVariableMap();
    CKvHartVariable& address = *variables->FindVariableByName(kAddressVariable, true);
    // The address has to be in the variable before the send, which builds the request from it.
    // Text without a hexadecimal digit leaves the variable at the value it already holds.
    if (const std::optional<std::uint32_t> typed = kv::dialogs::ParseHexAddress(m_Address)) {
        StoreAddress(address, *typed);
    }
    // The device object has reported a failure already; the bytes are shown as they stand.
    device.SendHartCmd(kMemoryReadCommand, &block, -1);
    const CKvHartVariable* data = MemoryDataVariable(device.GetCurrentCmdMap());
    // On this way out the value field keeps the text it had.
    if (data == nullptr) {
        ShowMessage(kNoMemoryData);
        return;
    }
    m_Value = kv::dialogs::FormatMemoryBytes(m_DisplayType, FirstFourBytes(*data));
    m_valueEdit->setText(QString::fromStdString(m_Value));
}
