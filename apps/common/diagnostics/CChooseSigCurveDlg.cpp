/*
 * Lets the user pick where a signature curve comes from and loads the records of that source. The
 * constructor builds one radio button per source and takes its loading services from the caller,
 * or makes its own file choosers and record picker from the setup. The chosen index lives in
 * m_choice, which preselects a button on opening and is updated on OK. The dialog closes with OK
 * only once the load has succeeded.
 */
#include "diagnostics/CChooseSigCurveDlg.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <utility>

#include "diagnostics/CPickDiagDataDlg.h"
#include "dialogs/DgnFileDialog.h"

namespace kv::appkit {

namespace {
// The position is the source's number: it is matched with kSourceIds and later cast to
// SigCurveSource, so the order of all three must agree.
constexpr std::array<const char*, kSigCurveSourceCount> kSourceCaptions{
    "none",
    "Current Signature",
    "Saved Signature",
    "Baseline Signature",
    "Current Signature from %1 File",
    "Saved Signature from %1 File",
    "Baseline Signature from %1 File",
    "Signature from dgn File"};
}  // namespace

ChooseSigCurveSetup ProgramChooserSetup(const SigRecordSetOptions& options,
                                        PickDiagDataOptions pickOptions,
                                        const char* dumpExtension) {
    ChooseSigCurveSetup setup;
    setup.helpContext = 0;
    setup.options = options;
    setup.pickOptions = std::move(pickOptions);
    setup.dumpExtension = dumpExtension;
    return setup;
}

std::optional<SigRecordSetServices> WithSignatureOptions(
    std::optional<SigRecordSetServices> services, const SigRecordSetOptions& options) {
    // The dialog ignores the setup's options when it is given services, so they have to be put
    // into the services here. Empty services stay empty, and the dialog then builds its own.
    if (services) {
        services->options = options;
    }
    return services;
}

CChooseSigCurveDlg::CChooseSigCurveDlg(QWidget* parent, std::function<void(int)> showHelp,
                                       std::optional<SigRecordSetServices> services,
                                       ChooseSigCurveSetup setup)
    : DialogBase(parent, Frame::WithSystemMenu) {
    setObjectName(QStringLiteral("chooseSigCurveDialog"));
    SetHelp(setup.helpContext, std::move(showHelp));
    setWindowTitle(QStringLiteral("Choose Signature Curve"));
    if (services) {
        m_services = std::move(*services);
    } else {
        m_dgnDialog = std::make_unique<DgnFileDialog>(this);
        m_services.dumpChooser = QtFileChooser(this);
        // The services hold only a plain pointer, so m_dgnDialog has to keep the chooser alive as
        // long as they are used.
        m_services.dgnChooser = m_dgnDialog.get();
        m_services.pickRecord = CPickDiagDataDlg::Picker(this, setup.pickOptions);
        m_services.options = std::move(setup.options);
    }
    auto* group = new QButtonGroup(this);
    auto* layout = new QVBoxLayout(this);
    for (int i = 0; i < kSigCurveSourceCount; ++i) {
        m_sources[i] = Named(new QRadioButton(QString::fromLatin1(kSourceCaptions[i])
                                                  .arg(QString::fromLatin1(setup.dumpExtension))),
                             kSourceIds[i]);
        group->addButton(m_sources[i], i);
        layout->addWidget(m_sources[i]);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(MakeButton(IDOK, QStringLiteral("OK"), true));
    buttons->addWidget(MakeButton(IDCANCEL, QStringLiteral("Cancel"), false));
    layout->addLayout(buttons);
}

CChooseSigCurveDlg::~CChooseSigCurveDlg() = default;

void CChooseSigCurveDlg::OnInitDialog() {
    // An index outside the list, such as -1, opens the dialog with no button checked.
    if (m_choice >= 0 && m_choice < kSigCurveSourceCount) {
        m_sources[m_choice]->setChecked(true);
    }
}

void CChooseSigCurveDlg::OnOK() {
    for (int i = 0; i < kSigCurveSourceCount; ++i) {
        if (m_sources[i]->isChecked()) {
            m_choice = i;
        }
    }
    // Any other outcome leaves the dialog open, so the user can choose another source or cancel.
    if (LoadSigRecordSet(static_cast<SigCurveSource>(m_choice), m_onlySignatures != 0, m_services,
                         m_result) == SigLoadOutcome::Loaded) {
        EndDialog(IDOK);
    }
}

}  // namespace kv::appkit
