#pragma once
// Dialog 206 "Backup NVM": the memory listing over Jvp2MemoryListingModel, Load NVM (online
// only), SaveNVM (after a complete load) and Exit. UI thread only.

#include <memory>
#include <optional>

#include "dialogs/DialogBase.h"
#include "dialogs/Jvp2MemoryListing.h"
#include "ui/WaitCursor.h"

class QPlainTextEdit;
class QPushButton;

namespace kv::jvp2 {

class CBackupNvmDlg final : public kv::dialogs::DialogBase, private MemoryListingView {
    Q_OBJECT

public:
    // `reader` reads the frames (the program's server when none is given); `chooser` asks for
    // the file to save (Qt's file dialog when none is given).
    explicit CBackupNvmDlg(QWidget* parent = nullptr,
                           std::unique_ptr<MemoryFrameReader> reader = nullptr,
                           kv::appkit::FileChooser chooser = nullptr);
    ~CBackupNvmDlg() override;

    void OnLoadNVM();
    void OnSaveNVM();
    const Jvp2MemoryListingModel& Model() const { return m_model; }

protected:
    void OnInitDialog() override;

private:
    void ShowListing(const std::string& text) override;
    void SetSaveEnabled(bool enabled) override;
    void SetWaitCursor(bool on) override;
    void ShowMessage(const std::string& text) override;

    Jvp2MemoryListingModel m_model{*this};
    std::unique_ptr<MemoryFrameReader> m_reader;  // none: the program's server
    std::optional<kv::ui::WaitCursor> m_waitCursor;
    kv::appkit::FileChooser m_chooser;
    QPlainTextEdit* m_listing;
    QPushButton* m_load;
    QPushButton* m_save;
};

// Opens the dialog modally over `parent` (the Monitor's "Backup NVM...").
void RunBackupNvm(QWidget* parent);

}  // namespace kv::jvp2
