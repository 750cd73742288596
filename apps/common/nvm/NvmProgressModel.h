#pragma once
// What the memory backup's progress dialog does, without widgets: the file dialog, the caption
// with its percentage, the backup on the first timer tick and the result box. The dialog shows
// Caption() and Percent() whenever the model tells it to repaint; a cancel asked for meanwhile
// stops the backup at its next step, before any file is written. UI thread only.

#include <functional>
#include <string>

#include "nvm/NvmBackup.h"
#include "report/FileChoice.h"

namespace kv::appkit {

inline constexpr char kNvmTemplateCaption[] = "Backup NVM ... 50% completed";
inline constexpr char kNvmFileFilter[] = "JVP2XR NVM Dump Files (*.nvm)| *.nvm|All files (*.*) | *.*||";
inline constexpr char kNvmSavedText[] = "The NVM has been saved to ";
inline constexpr char kNvmFailedText[] = "Failed";
inline constexpr char kNvmCancelledText[] = "The backup was cancelled. No file was written.";
// RunBackup's result when the user cancelled the backup.
inline constexpr int kNvmCancelled = 3;
inline constexpr int kNvmProgressTimer = 1;
inline constexpr int kNvmProgressDelayMs = 1000;

class NvmProgressModel {
public:
    // The backup of a chosen path, reporting its percentages.
    using Backup = std::function<int(const std::string& path, const NvmProgress& progress)>;
    // The file dialog's options: an initial file name, the folder it starts in.
    struct FileOptions {
        std::string folder;
        std::string fileName;
    };

    NvmProgressModel(FileChooser chooser, Backup backup, std::string caption,
                     FileOptions file = {});

    // The dialog's start: false when the file dialog was cancelled (the dialog ends with
    // Cancel and nothing is sent).
    bool ChooseFile();
    // The first tick: the backup, then its result told; `repaint` runs after each percentage.
    int RunBackup(const std::function<void()>& repaint);
    // Stops a running backup at its next step (between two memory reads); nothing is written.
    void RequestCancel() { m_cancelRequested = true; }
    bool CancelRequested() const { return m_cancelRequested; }
    bool Running() const { return m_running; }

    const std::string& Path() const { return m_path; }
    const std::string& Caption() const { return m_caption; }
    int Percent() const { return m_percent; }

private:
    void SetPercent(int percent);

    FileChooser m_chooser;
    Backup m_backup;
    std::string m_boxCaption;
    FileOptions m_file;
    std::string m_path;
    std::string m_caption = kNvmTemplateCaption;
    int m_percent = 0;
    bool m_running = false;
    bool m_cancelRequested = false;
};

}  // namespace kv::appkit
