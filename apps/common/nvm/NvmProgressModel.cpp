#include "nvm/NvmProgressModel.h"

#include <exception>

#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/platform/Notifier.h"

namespace kv::appkit {

namespace {

// Thrown from the progress report of a backup the user cancelled: the backup reports between its
// memory reads and writes its file only after the last, so it ends there with nothing written.
struct NvmBackupCancelled {};

}  // namespace

NvmProgressModel::NvmProgressModel(FileChooser chooser, Backup backup, std::string caption,
                                   FileOptions file)
    : m_chooser(std::move(chooser)),
      m_backup(std::move(backup)),
      m_boxCaption(std::move(caption)),
      m_file(std::move(file)) {}

bool NvmProgressModel::ChooseFile() {
    FileChoice choice;
    choice.mode = FileChoice::Mode::Save;
    choice.folder = m_file.folder;
    choice.fileName = m_file.fileName;
    choice.defaultExtension = "nvm";
    choice.filter = kNvmFileFilter;
    choice.promptOverwrite = true;
    const std::optional<std::string> path = m_chooser(choice);
    if (!path || path->empty()) {
        return false;
    }
    m_path = *path;
    SetPercent(0);
    return true;
}

void NvmProgressModel::SetPercent(int percent) {
    m_percent = percent;
    m_caption = kv::hartcmds::StringPrintf("Backing up NVM ... %d%% completed", percent);
}

int NvmProgressModel::RunBackup(const std::function<void()>& repaint) {
    int result = kNvmFailed;
    m_running = true;
    // A failed server call inside the backup ends it like any other failure: the user sees
    // "Failed" and the dialog closes instead of staying open without its timer.
    try {
        result = m_backup(m_path, [this, &repaint](int percent) {
            SetPercent(percent);
            repaint();
            if (m_cancelRequested) {
                throw NvmBackupCancelled{};
            }
        });
    } catch (const NvmBackupCancelled&) {
        result = kNvmCancelled;
    } catch (const std::exception&) {
        result = kNvmFailed;
    }
    m_running = false;
    const std::string text = result == kNvmCancelled ? std::string(kNvmCancelledText)
                             : result != kNvmSaved   ? std::string(kNvmFailedText)
                                                     : kNvmSavedText + m_path;
    kv::platform::GetNotifier().MessageBox(text, m_boxCaption, MB_OK);
    return result;
}

}  // namespace kv::appkit
