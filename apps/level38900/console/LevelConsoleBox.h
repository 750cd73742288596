#pragma once
// The console controls of a 38900 monitor page: the command list (no typing), "Send Cmd" and
// the read-only output box, over RunLevelConsoleItem. The host page gives its Reset, its
// refresh of the value controls and its wait cursor. UI thread only.

#include <QGroupBox>
#include <functional>

#include "console/LevelConsole.h"

class QComboBox;
class QPlainTextEdit;
class QPushButton;

namespace kv::level38900 {

// The dialogs of the write commands over `parent` (Input Value in text and whole-number mode,
// the program's tag-data dialog).
LevelConsolePrompts LevelConsoleDialogs(QWidget* parent);

struct LevelConsoleBoxIds {
    int list;
    int send;
    int output;
};
inline constexpr LevelConsoleBoxIds kMonitorConsoleIds{1014, 1019, 1012};
inline constexpr LevelConsoleBoxIds kControllerConsoleIds{7450, 7451, 7447};

class LevelConsoleBox : public QGroupBox {
    Q_OBJECT

public:
    struct Host {
        std::function<void()> reset;
        std::function<void()> refreshPage;  // the page's value controls from the variables
        std::function<void(bool on)> waitCursor;
    };

    LevelConsoleBox(ConsoleTwin twin, LevelConsoleBoxIds ids, QWidget* parent);

    void SetHost(Host host) { m_host = std::move(host); }
    // The list again from the device's options and firmware number.
    void FillConsoleCommandList();
    // "Send Cmd" on the selected item.
    void OnSendCommand();

    QComboBox& List() const { return *m_list; }
    QPlainTextEdit& Output() const { return *m_output; }

private:
    ConsoleTwin m_twin;
    Host m_host;
    QComboBox* m_list = nullptr;
    QPushButton* m_send = nullptr;
    QPlainTextEdit* m_output = nullptr;
};

}  // namespace kv::level38900
