#pragma once
// The "Report Setup" dialog over ReportSetupModel: the template and the program that opens
// reports, each with "Browse...", the two auto-find buttons for the word processors, OK (writes
// both settings) and Cancel. F1 opens the application's help topic when it has one. UI thread.

#include <QDialog>
#include <functional>

#include "report/ReportSetupModel.h"

class QLineEdit;
class QPushButton;

namespace kv::appkit {

class CReportSetupDlg : public QDialog {
    Q_OBJECT

public:
    // `chooseFile` null: the Qt file dialogs over this dialog. `showHelp` opens a help topic.
    CReportSetupDlg(ReportSetupOptions options, QWidget* parent = nullptr,
                    FileChooser chooseFile = {}, std::function<void(int topic)> showHelp = {});

    ReportSetupModel& Model() { return m_model; }
    QLineEdit* TemplateEdit() const { return m_templateEdit; }
    QLineEdit* ProgramEdit() const { return m_programEdit; }

    void accept() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildLayout();
    void ReadFields();
    void ShowFields();
    void OnBrowseTemplate();
    void OnBrowseProgram();
    void OnAutoFind(const char* programFile);

    ReportSetupModel m_model;
    FileChooser m_chooseFile;
    std::function<void(int topic)> m_showHelp;
    QLineEdit* m_templateEdit = nullptr;
    QLineEdit* m_programEdit = nullptr;
};

}  // namespace kv::appkit
