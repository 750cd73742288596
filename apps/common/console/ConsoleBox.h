#pragma once
// The console's box on a Monitor page: the drop-down list of command lines (combo box 1004),
// "Send Cmd" (1005) and the read-only reply text (1003). The box is thin: the program's run of
// a line gives the new reply text, or nothing when the text stays as it is. UI thread.

#include <QGroupBox>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QPlainTextEdit;
class QPushButton;

namespace kv::appkit {

class ConsoleBox : public QGroupBox {
public:
    using RunLine = std::function<std::optional<std::string>(const std::string& line)>;

    ConsoleBox(const std::vector<std::string>& lines, RunLine run, QWidget* parent = nullptr);

    QComboBox* Lines() const { return m_lines; }
    QPushButton* SendButton() const { return m_send; }
    QPlainTextEdit* Output() const { return m_output; }

    // "Send Cmd": runs the selected line (none selected: nothing happens); a failure of the
    // program's call is shown by the exception boundary.
    void OnSendCmd();

private:
    QComboBox* m_lines;
    QPushButton* m_send;
    QPlainTextEdit* m_output;
    RunLine m_run;
};

}  // namespace kv::appkit
