/*
 * Lets the user choose the report template and the program that opens it, by typing, browsing or
 * an automatic search. The paths live twice, in the two edit fields and in m_model, and the
 * handlers keep them in step: ReadFields moves typed text into the model before the model works,
 * and ShowFields brings its result back. Nothing is saved until accept runs the model's Accept;
 * Cancel closes the dialog without it.
 */
#include "report/CReportSetupDlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialogs/DialogBase.h"
#include "kv/platform/Notifier.h"
#include "settings/ProductSettings.h"
#include "ui/ExceptionBoundary.h"

namespace kv::appkit {

namespace {

constexpr const char* kWordFile = "winword.exe";
constexpr const char* kWordPadFile = "wordpad.exe";
constexpr int kPathFieldMinimumWidth = 360;

QPushButton* NamedButton(const QString& text, const QString& name, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a path field
    // could then press Browse instead of OK.
    button->setAutoDefault(false);
    return button;
}

QLineEdit* NamedEdit(const QString& name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setMinimumWidth(kPathFieldMinimumWidth);
    return edit;
}

}  // namespace

CReportSetupDlg::CReportSetupDlg(ReportSetupOptions options, QWidget* parent,
                                 FileChooser chooseFile, std::function<void(int topic)> showHelp)
    : QDialog(parent),
      m_model(std::move(options)),
      m_chooseFile(chooseFile ? std::move(chooseFile) : QtFileChooser(this)),
      m_showHelp(std::move(showHelp)) {
    setWindowTitle(QStringLiteral("Report Setup"));
    setObjectName(QStringLiteral("reportSetupDialog"));
    // The order matters: BuildLayout creates the edit fields that ShowFields fills, and Load has
    // to put the stored paths into the model before they are shown.
    BuildLayout();
    m_model.Load();
    ShowFields();
}

void CReportSetupDlg::BuildLayout() {
    auto* grid = new QGridLayout;
    m_templateEdit = NamedEdit(QStringLiteral("templateEdit"), this);
    m_programEdit = NamedEdit(QStringLiteral("programEdit"), this);
    auto* browseTemplate =
        NamedButton(QStringLiteral("Browse..."), QStringLiteral("browseTemplateButton"), this);
    auto* browseProgram =
        NamedButton(QStringLiteral("Browse..."), QStringLiteral("browseProgramButton"), this);
    // Each label spans both columns (1 row, 2 columns), so its width does not push the Browse
    // button away from the field below.
    grid->addWidget(new QLabel(QString::fromStdString(m_model.Options().templateLabel), this), 0, 0,
                    1, 2);
    grid->addWidget(m_templateEdit, 1, 0);
    grid->addWidget(browseTemplate, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Report Program to use"), this), 2, 0, 1, 2);
    grid->addWidget(m_programEdit, 3, 0);
    grid->addWidget(browseProgram, 3, 1);

    auto* autoFind = new QGroupBox(QStringLiteral("Auto Find"), this);
    auto* autoRow = new QHBoxLayout(autoFind);
    auto* word = NamedButton(QStringLiteral("MS Word"), QStringLiteral("findWordButton"), this);
    auto* wordPad =
        NamedButton(QStringLiteral("Word Pad"), QStringLiteral("findWordPadButton"), this);
    autoRow->addWidget(word);
    autoRow->addWidget(wordPad);
    autoRow->addStretch();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttons"));
    auto* layout = new QVBoxLayout(this);
    // The grid was made without a parent; adding it here hands its ownership to the dialog's
    // layout.
    layout->addLayout(grid);
    layout->addWidget(autoFind);
    layout->addWidget(buttons);

    // The settings file and the file dialogs can fail; a failure is reported, not fatal.
    using kv::ui::Guarded;
    connect(browseTemplate, &QPushButton::clicked, this,
            Guarded("Report Setup: Browse", [this] { OnBrowseTemplate(); }));
    connect(browseProgram, &QPushButton::clicked, this,
            Guarded("Report Setup: Browse", [this] { OnBrowseProgram(); }));
    connect(word, &QPushButton::clicked, this,
            Guarded("Report Setup: MS Word", [this] { OnAutoFind(kWordFile); }));
    connect(wordPad, &QPushButton::clicked, this,
            Guarded("Report Setup: Word Pad", [this] { OnAutoFind(kWordPadFile); }));
    // accept is virtual and overridden below, so OK saves first and closes only on success.
    connect(buttons, &QDialogButtonBox::accepted, this, &CReportSetupDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CReportSetupDlg::reject);
}

// Takes the text as typed, without checking that the paths exist. A handler that skipped this call
// would lose unsaved typing at the next ShowFields.
void CReportSetupDlg::ReadFields() {
    m_model.SetTemplatePath(m_templateEdit->text().toStdString());
    m_model.SetProgramPath(m_programEdit->text().toStdString());
}

void CReportSetupDlg::ShowFields() {
    m_templateEdit->setText(QString::fromStdString(m_model.TemplatePath()));
    m_programEdit->setText(QString::fromStdString(m_model.ProgramPath()));
}

void CReportSetupDlg::OnBrowseTemplate() {
    ReadFields();
    // When no new path results, the fields are left alone and keep what the user typed.
    if (m_model.BrowseTemplate(m_chooseFile)) {
        ShowFields();
    }
}

void CReportSetupDlg::OnBrowseProgram() {
    ReadFields();
    if (m_model.BrowseProgram(m_chooseFile)) {
        ShowFields();
    }
}

// The fields are refreshed whatever the search found, since the result of AutoFind is not looked
// at here; ReadFields beforehand keeps the typed template path from being overwritten with an
// older one.
void CReportSetupDlg::OnAutoFind(const char* programFile) {
    ReadFields();
    m_model.AutoFind(programFile);
    ShowFields();
}

void CReportSetupDlg::accept() {
    ReadFields();
    // When saving fails, the return skips QDialog::accept: the dialog stays open with the entries
    // intact, so the user can try again or cancel.
    if (!m_model.Accept()) {
        kv::platform::GetNotifier().MessageBox("The report settings could not be saved in " +
                                                   kv::devframework::GetSettingsPath().string(),
                                               m_model.Options().productTitle,
                                               MB_OK | MB_ICONERROR);
        return;
    }
    QDialog::accept();
}

void CReportSetupDlg::keyPressEvent(QKeyEvent* event) {
    // A key taken as the help key stops here; the rest must reach QDialog, which handles Escape
    // and Enter.
    if (kv::dialogs::TakeHelpKey(*event, m_model.Options().helpTopic, m_showHelp)) {
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace kv::appkit
