#pragma once
// The program's notifier: message boxes as QMessageBox, close requests to the main window, and the
// event pump that leaves user input alone. Construct it on the UI thread once the QApplication
// exists; it installs itself as the platform notifier and restores the previous one when it goes.
// MessageBox may be called from any thread: off the UI thread the call waits while the box runs on
// the UI thread (so the UI thread must never wait for a thread that may raise a box, except
// through PumpEvents). Boxes run through the modal runner, so tests answer them from a script.

#include <QObject>
#include <QPointer>
#include <cstdint>

#include "kv/platform/Notifier.h"

class QWidget;

namespace kv::ui {

class QtNotifier final : public QObject, public platform::Notifier {
    Q_OBJECT

public:
    explicit QtNotifier(QObject* parent = nullptr);
    ~QtNotifier() override;

    // The window that owner 0 means for close requests, and the parent of boxes when no window
    // of the program is active.
    void SetMainWindow(QWidget* window);
    // The owner token of a window, for MessageBox and RequestClose.
    static std::uintptr_t WindowToken(const QWidget* window);

    int MessageBox(const std::string& text, const std::string& caption, unsigned type,
                   std::uintptr_t owner = 0) override;
    // Posts the close; a PropertySheet gets it through HandleCloseRequest(code), any other window
    // is closed.
    void RequestClose(int code, std::uintptr_t owner = 0) override;
    // Handles pending events except user input; does nothing off the UI thread.
    void PumpEvents() override;

private:
    int ShowBox(const std::string& text, const std::string& caption, unsigned type,
                std::uintptr_t owner);
    QWidget* ResolveOwner(std::uintptr_t owner) const;
    bool OnUiThread() const;

    platform::Notifier* m_previous;
    QPointer<QWidget> m_mainWindow;
};

}  // namespace kv::ui
