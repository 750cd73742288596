#pragma once
// The shell of the Firmware Information dialog the device programs show: a column of labelled
// read-only fields (one row per control id) and OK. Each program's dialog names its rows and
// fills the texts when it opens. UI thread only.

#include <span>
#include <string>
#include <vector>

#include "dialogs/DialogBase.h"

class QLineEdit;

namespace kv::appkit {

struct FirmwareFieldRow {
    int id;
    const char* label;
};

// The control ids of the positioners' dialog rows: device id, version, build date, checksum and
// NVM version. A program's dialog takes them as its own by deriving from this too.
struct PositionerFirmwareFieldIds {
    static constexpr int kDeviceId = 1272;
    static constexpr int kVersion = 1273;
    static constexpr int kBuilt = 1274;
    static constexpr int kCheckSum = 1275;
    static constexpr int kNvmVersion = 1276;
};

class FirmwareFieldsDialog : public kv::dialogs::DialogBase {
    Q_OBJECT

public:
    QLineEdit* Field(int id) const;

protected:
    FirmwareFieldsDialog(std::span<const FirmwareFieldRow> rows, int fieldWidth, QWidget* parent);

    // One text per row, in the rows' order.
    void ShowTexts(const std::vector<std::string>& texts);

private:
    std::span<const FirmwareFieldRow> m_rows;
};

}  // namespace kv::appkit
