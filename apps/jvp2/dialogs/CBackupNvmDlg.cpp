/*
 * Builds the dialog and serves as the view of its listing model. The two buttons hand the work to
 * the model, which calls back through the private view methods to show text, switch Save, set the
 * wait cursor and report a failure. What may be saved is decided in the model; the widgets only
 * mirror it. The results of Load and Save are dropped here because the model has already told the
 * user what went wrong.
 */
#include "dialogs/CBackupNvmDlg.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "io/ProcessHartIO.h"
#include "kv/hartio/IKVHartIO.h"
#include "startup/Jvp2Globals.h"

namespace kv::jvp2 {

namespace {

constexpr int kListingId = 1277;
constexpr int kLoadId = 1278;
constexpr int kSaveId = 1279;

}  // namespace

// The model is bound to this dialog before the widgets exist, so it must not call the view until
// this body has run. An empty `chooser` is replaced by Qt's own.
CBackupNvmDlg::CBackupNvmDlg(QWidget* parent, std::unique_ptr<MemoryFrameReader> reader,
                             kv::appkit::FileChooser chooser)
    : DialogBase(parent, Frame::WithSystemMenu),
      m_reader(std::move(reader)),
      m_chooser(chooser ? std::move(chooser) : kv::appkit::QtFileChooser(this)) {
    setWindowTitle(QStringLiteral("Backup NVM"));
    m_listing = Named(new QPlainTextEdit(this), kListingId);
    m_listing->setReadOnly(true);
    m_listing->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_listing->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_listing->setMinimumSize(520, 360);
    m_load = MakeButton(kLoadId, QStringLiteral("Load NVM"), false);
    m_save = MakeButton(kSaveId, QStringLiteral("SaveNVM"), false);
    QPushButton* exit = MakeButton(IDOK, QStringLiteral("Exit"), true);
    QPushButton* cancel = MakeButton(IDCANCEL, QStringLiteral("Cancel"), false);
    cancel->setVisible(false);
    cancel->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_load);
    buttons->addWidget(m_save);
    buttons->addStretch();
    buttons->addWidget(exit);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_listing);
    layout->addLayout(buttons);
    connect(m_load, &QPushButton::clicked, this, [this] { OnLoadNVM(); });
    connect(m_save, &QPushButton::clicked, this, [this] { OnSaveNVM(); });
}

CBackupNvmDlg::~CBackupNvmDlg() = default;

void CBackupNvmDlg::OnInitDialog() {
    // There is no listing yet, so nothing can be saved. Load is off when offline, even if a reader
    // was passed in.
    m_save->setEnabled(false);
    m_load->setEnabled(!IsOffline());
}

void CBackupNvmDlg::OnLoadNVM() {
    // A reader passed to the constructor takes precedence over the program's server.
    if (m_reader) {
        (void)m_model.Load(*m_reader);
        return;
    }
    // The server the program holds when the load starts serves all of its frames.
    const KvComPtr<IKVHartIO> server = kv::devframework::ProcessHartIO();
    // Checked before the model starts, so an earlier listing and its Save state survive a missing
    // connection.
    if (!server) {
        ShowMessage("There is no connection to the device.");
        return;
    }
    // The reader holds only a reference; `server` is declared first and so outlives it.
    ServerMemoryFrameReader reader(*server);
    (void)m_model.Load(reader);
}

void CBackupNvmDlg::OnSaveNVM() {
    (void)m_model.Save(m_chooser);
}

void CBackupNvmDlg::ShowListing(const std::string& text) {
    // The listing keeps its CR LF line ends for the file; the edit shows plain lines.
    QString shown = QString::fromStdString(text);
    shown.remove(QLatin1Char('\r'));
    m_listing->setPlainText(shown);
    // The load runs on the UI thread, so a merely scheduled update might not be painted until it
    // has ended.
    m_listing->repaint();
}

void CBackupNvmDlg::SetSaveEnabled(bool enabled) {
    m_save->setEnabled(enabled);
}

void CBackupNvmDlg::SetWaitCursor(bool on) {
    if (on) {
        m_waitCursor.emplace();
    } else {
        m_waitCursor.reset();
    }
}

void CBackupNvmDlg::ShowMessage(const std::string& text) {
    // The qualifier matters: the bare name would call this override again without end.
    DialogBase::ShowMessage(text);
}

void RunBackupNvm(QWidget* parent) {
    // The dialog lives for this call only, so every opening starts with an empty listing.
    CBackupNvmDlg dialog(parent);
    (void)dialog.DoModal();
}

}  // namespace kv::jvp2
