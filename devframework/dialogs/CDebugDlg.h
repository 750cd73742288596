#pragma once
// Service dialog that reads device memory: "OK" puts the hexadecimal address into the device
// variable "MemoryAddress", sends HART command 129 through the device object (waiting for the
// server's command lock, failures shown by the device object) and shows the first four bytes of
// the command's memory-data variable as the checked display type; the dialog stays open for the
// next read, "Cancel" closes it. The memory data is the first response variable of command 129
// in the current map other than "MemoryAddress". No close box. UI thread: the window is blocked
// during the exchange.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "dialogs/DialogBase.h"
#include "dialogs/MemoryView.h"
#include "workers/ui/CHartCmdWorkerUi.h"

class QButtonGroup;
class QLineEdit;

class CDebugDlg : public kv::dialogs::DialogBase, public CHartCmdWorkerUi<CDebugDlg> {
    Q_OBJECT

public:
    static constexpr int IDD = 155;
    static constexpr int kIdValue = 1007;
    static constexpr int kIdName = 1100;
    static constexpr int kIdAddress = 1174;
    static constexpr int kIdFirstDisplayType = 1175;  // "Integer"; the group runs to 1179
    static constexpr int kMemoryReadCommand = 129;

    explicit CDebugDlg(QWidget* parent = nullptr);

    // A program without a device object reads the memory itself: from the address as typed
    // (none when the text holds no hexadecimal digit) to the four bytes shown.
    using ReadHook = std::function<kv::dialogs::MemoryBytes(std::optional<std::uint32_t>)>;
    void SetReadHook(ReadHook hook) { m_readHook = std::move(hook); }

    std::int32_t m_DisplayType = -1;
    std::string m_Address;
    std::string m_Value;

protected:
    void OnOK() override;

private:
    void ReadFields();
    void ReadMemory();

    QLineEdit* m_addressEdit;
    QLineEdit* m_nameEdit;
    QLineEdit* m_valueEdit;
    QButtonGroup* m_displayTypes;
    ReadHook m_readHook;
};
