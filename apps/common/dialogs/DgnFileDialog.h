#pragma once
// The file dialog of the diagnostic data files: a QFileDialog run through the modal runner,
// owned by the application's main window. UI thread only.

#include "diagnostics/DiagnosticDataFile.h"

class QWidget;

namespace kv::appkit {

class DgnFileDialog final : public DgnFileChooser {
public:
    // `owner` (may be null) parents the dialog and must outlive each Choose call.
    explicit DgnFileDialog(QWidget* owner) : m_owner(owner) {}

    std::optional<std::string> Choose(const DgnDialogRequest& request) override;

private:
    QWidget* m_owner;
};

}  // namespace kv::appkit
