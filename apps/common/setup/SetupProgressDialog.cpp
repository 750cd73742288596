/*
 * Puts a SetupRunner on screen and feeds it timer ticks, clicks and keys. DoModal starts the run,
 * which arms a one-shot timer; each timeout goes through OnTick to the runner, which arms the
 * timer again as long as it wants more ticks. Cancels reach the runner from the buttons, Escape or
 * the close box. After each of these, and whenever the runner reports a change, ShowRows copies
 * the runner's whole state into the widgets, so the view keeps no progress of its own.
 */
#include "setup/SetupProgressDialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "kv/platform/Notifier.h"
#include "settings/CKvHelp.h"
#include "ui/ColorRef.h"
#include "ui/ExceptionBoundary.h"
#include "ui/IndicatorLamp.h"
#include "ui/ModalRunner.h"

namespace kv::appkit {

namespace {

constexpr int kStatusWidthChars = 36;
// The lamps' unlit colour (COLORREF 1: almost black).
constexpr std::uint32_t kUnlitColour = 1;

}  // namespace

// Timer 8 as the runner arms and kills it.
class SetupProgressDialog::Timer final : public SetupTimer {
public:
    explicit Timer(QObject* owner) : m_timer(new QTimer(owner)) {
        // One Arm gives one timeout: the run goes on only if the runner arms again, and a slow
        // tick cannot queue up others behind it.
        m_timer->setSingleShot(true);
        m_timer->setObjectName(QStringLiteral("setupTimer"));
    }
    // Starting a QTimer that already runs restarts it, so arming twice still leaves a single tick
    // pending.
    void Arm(int ms) override { m_timer->start(ms); }
    void Kill() override { m_timer->stop(); }
    QTimer* Get() const { return m_timer; }

private:
    // Owned by the dialog as its QObject parent, so it is not deleted here.
    QTimer* m_timer;
};

// The runner is built on *m_timer, so m_timer must stay declared before m_runner in the class.
SetupProgressDialog::SetupProgressDialog(SetupTaskSet& tasks, const SetupTexts& texts,
                                         const std::vector<SetupTask>& rows, QWidget* parent,
                                         int helpContext)
    : QDialog(parent),
      m_timer(std::make_unique<Timer>(this)),
      m_runner(std::make_unique<SetupRunner>(tasks, *m_timer, texts)),
      m_helpContext(helpContext),
      m_title(new QLabel(QString::fromStdString(texts.title))),
      m_total(new QLabel()),
      m_task(new QLabel()),
      m_continue(new QPushButton(QStringLiteral("Continue"))),
      m_cancelAll(new QPushButton(QStringLiteral("Cancel All"))),
      m_cancelCurrent(new QPushButton(QStringLiteral("Cancel Current Task"))) {
    setObjectName(QStringLiteral("setupProgressDialog"));
    setWindowTitle(QString::fromStdString(texts.caption));
    for (const SetupTask& task : rows) {
        // The return value can be ignored: a task too many makes the runner's Start() refuse the
        // whole run.
        m_runner->AddTask(task.name, task.code);
    }
    auto* grid = new QGridLayout();
    // Every runner row gets its widgets, used or not, so ShowRows can index both arrays with the
    // same number.
    for (int row = 0; row < kSetupRows; ++row) {
        RowWidgets& w = m_rows[static_cast<std::size_t>(row)];
        w.lamp = new kv::ui::IndicatorLamp();
        w.name = new QLabel();
        w.status = new QLabel();
        w.status->setMinimumWidth(fontMetrics().averageCharWidth() * kStatusWidthChars);
        w.lamp->setObjectName(QStringLiteral("lamp%1").arg(row));
        w.status->setObjectName(QStringLiteral("status%1").arg(row));
        w.lamp->SetUnlitColor(kv::ui::ColorFromColorRef(kUnlitColour));
        grid->addWidget(w.lamp, row, 0);
        grid->addWidget(w.name, row, 1);
        grid->addWidget(w.status, row, 2);
    }
    auto* times = new QGridLayout();
    times->addWidget(new QLabel(QStringLiteral("Elapsed Time (Total):  ")), 0, 0);
    times->addWidget(m_total, 0, 1);
    times->addWidget(new QLabel(QStringLiteral("Elapsed Time (Task):  ")), 1, 0);
    times->addWidget(m_task, 1, 1);
    m_total->setObjectName(QStringLiteral("totalTime"));
    m_task->setObjectName(QStringLiteral("taskTime"));
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    buttons->addWidget(m_continue);
    buttons->addWidget(m_cancelAll);
    buttons->addWidget(m_cancelCurrent);
    m_continue->setObjectName(QStringLiteral("continueButton"));
    m_cancelAll->setObjectName(QStringLiteral("cancelAllButton"));
    m_cancelCurrent->setObjectName(QStringLiteral("cancelCurrentButton"));
    // The widgets made above have no parent; the dialog becomes their parent, and so their owner,
    // as their layouts join this one.
    auto* layout = new QVBoxLayout(this);
    QFont titleFont = m_title->font();
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    layout->addWidget(m_title);
    layout->addLayout(grid);
    layout->addLayout(times);
    layout->addLayout(buttons);

    connect(m_timer->Get(), &QTimer::timeout, this, &SetupProgressDialog::OnTick);
    connect(m_continue, &QPushButton::clicked, this,
            [this] { done(m_runner->Result()); });
    connect(m_cancelAll, &QPushButton::clicked, this, [this] { CancelAll(); });
    connect(m_cancelCurrent, &QPushButton::clicked, this, [this] {
        kv::ui::RunGuarded("Cancel Current Task", [this] { m_runner->CancelCurrentTask(); });
        ShowRows();
    });
    // Set only now because ShowRows touches all the widgets. The runner calls it in the middle of
    // a step too, so a row can change on screen before OnTimer returns.
    m_runner->SetChanged([this] { ShowRows(); });
    // AddTask reports no change, so this call is what first shows the task names.
    ShowRows();
}

SetupProgressDialog::~SetupProgressDialog() {
    // The QTimer outlives m_runner, as child objects go only with the QObject base; stopped here,
    // it cannot tick into a runner already gone.
    m_timer->Kill();
}

int SetupProgressDialog::DoModal() {
    // Start() refuses when more tasks were added than the rows can hold; the dialog is then never
    // shown.
    if (!m_runner->Start()) {
        return IDCANCEL;
    }
    kv::ui::RunModal(*this);
    m_timer->Kill();
    // The dialog closes only through Continue once the run has ended: its result is the run's.
    return m_runner->Finished() ? m_runner->Result() : IDCANCEL;
}

void SetupProgressDialog::OnTick() {
    kv::ui::RunGuarded("Setup Progress", [this] { m_runner->OnTimer(); });
    // Also refreshes the view when the tick was cut short by an exception before the runner could
    // report its change.
    ShowRows();
}

void SetupProgressDialog::ShowRows() {
    const auto& rows = m_runner->Rows();
    for (int row = 0; row < kSetupRows; ++row) {
        const SetupRow& r = rows[static_cast<std::size_t>(row)];
        RowWidgets& w = m_rows[static_cast<std::size_t>(row)];
        // The closing row has no task: its lamp shows once the runner has set it (the return to
        // the starting mode, then the run's result).
        w.lamp->setVisible(r.used || r.lit);
        w.lamp->SetLitColor(kv::ui::ColorFromColorRef(r.colour));
        w.lamp->SetLit(r.lit);
        // The runner gives the current row a blink interval when it writes yellow, and 0 with any
        // other colour.
        w.lamp->SetBlinkInterval(std::chrono::milliseconds(r.blinkMs));
        w.name->setText(QString::fromStdString(r.name));
        w.status->setText(QString::fromStdString(r.status));
    }
    m_total->setText(QString::fromStdString(m_runner->TotalTime()));
    m_task->setText(QString::fromStdString(m_runner->TaskTime()));
    m_continue->setEnabled(m_runner->ContinueEnabled());
    m_cancelAll->setEnabled(m_runner->CancelEnabled());
    m_cancelCurrent->setEnabled(m_runner->CancelEnabled());
}

void SetupProgressDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        // F1 is swallowed even without a help topic and does not reach QDialog.
        if (m_helpContext == kNoSetupProgressHelp) {
            return;
        }
        kv::ui::RunGuarded("help", [this] { CKvHelp::Instance(true)->ShowHelp(m_helpContext); });
        return;
    }
    // QDialog turns Escape into reject(), which cancels the run before it lets the dialog close.
    QDialog::keyPressEvent(event);
}

void SetupProgressDialog::reject() {
    // Escape and the close box act as Cancel All while the run goes on; afterwards they close
    // with the run's result.
    if (m_runner->Finished()) {
        done(m_runner->Result());
        return;
    }
    CancelAll();
}

// With five tasks and row 1 stopped, rows 2 to 4 turn canceled and the runner's current row
// becomes 4; the next tick steps to 5, past the last task, and writes the result row.
void SetupProgressDialog::CancelAll() {
    kv::ui::RunGuarded("Cancel All", [this] { m_runner->CancelAll(); });
    ShowRows();
}

}  // namespace kv::appkit
