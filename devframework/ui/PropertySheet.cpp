#include "ui/PropertySheet.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "kv/platform/Notifier.h"
#include "ui/ExceptionBoundary.h"
#include "ui/ModalRunner.h"
#include "ui/PageScroll.h"
#include "ui/PropertyPage.h"
#include "ui/TimerSet.h"

namespace kv::ui {

namespace {

struct ButtonSpec {
    PropertySheet::Button id;
    const char* text;
    const char* objectName;
};

// In the order they stand in the row.
constexpr std::array<ButtonSpec, 4> kButtonSpecs{{
    {PropertySheet::Button::Ok, "OK", "okButton"},
    {PropertySheet::Button::Cancel, "Cancel", "cancelButton"},
    {PropertySheet::Button::Apply, "&Apply", "applyButton"},
    {PropertySheet::Button::Help, "Help", "helpButton"},
}};

constexpr std::size_t Slot(PropertySheet::Button button) {
    return static_cast<std::size_t>(button);
}

// Sets a flag for the lifetime of the guard, so that tab moves made by the sheet itself are not
// taken for the user's clicks.
class FlagGuard {
public:
    explicit FlagGuard(bool& flag) : m_flag(flag), m_old(flag) { m_flag = true; }
    ~FlagGuard() { m_flag = m_old; }
    FlagGuard(const FlagGuard&) = delete;
    FlagGuard& operator=(const FlagGuard&) = delete;

private:
    bool& m_flag;
    bool m_old;
};

bool IsEnterKey(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// A page's tab in a sheet whose pages scroll: the page is never squeezed below its minimum size
// (it scrolls instead), and the tab asks for the page's whole size, not the scroll area's usual
// bounded guess.
class PageScroller final : public QScrollArea {
public:
    PageScroller(PropertyPage* page, QWidget* parent) : QScrollArea(parent) {
        setObjectName(QStringLiteral("pageScroller"));
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setWidget(page);
    }

    QSize sizeHint() const override {
        const QWidget* page = widget();
        if (page == nullptr) {
            return QScrollArea::sizeHint();
        }
        const int frame = 2 * frameWidth();
        return page->sizeHint().expandedTo(page->minimumSizeHint()) + QSize(frame, frame);
    }
};

constexpr char kTextStartShown[] = "kvStartShown";

// A read-only or greyed field shows the start of a text longer than itself, as the user reads it
// from the left (Qt leaves the cursor, and so the view, at the end of a text set by the program);
// fields the user types in keep Qt's way. Setting the text a field already shows changes no text
// but still moves the cursor to its end (a page that shows its values again at each poll does),
// so a cursor moved while the field has no focus goes back to the start too; one the user moves
// in a focused field stays where it is.
void ShowStartOfTexts(QWidget& page) {
    const auto showStart = [](QLineEdit& edit) {
        if ((edit.isReadOnly() || !edit.isEnabled()) && edit.cursorPosition() != 0) {
            edit.setCursorPosition(0);
        }
    };
    for (QLineEdit* edit : page.findChildren<QLineEdit*>()) {
        if (!edit->property(kTextStartShown).toBool()) {
            edit->setProperty(kTextStartShown, true);
            QObject::connect(edit, &QLineEdit::textChanged, edit,
                             [edit, showStart] { showStart(*edit); });
            QObject::connect(edit, &QLineEdit::cursorPositionChanged, edit, [edit, showStart] {
                if (!edit->hasFocus()) {
                    showStart(*edit);
                }
            });
        }
        showStart(*edit);
    }
}

constexpr char kPagesScroll[] = "kvPagesScroll";

bool ScrollsPages(const QObject& sheet) {
    return sheet.property(kPagesScroll).toBool();
}

// What the tab widget holds for `page`: the page, or the scroll area around it.
QWidget* SheetTabOf(const PropertyPage* page) {
    if (page == nullptr) {
        return nullptr;
    }
    // The scroll area's viewport is the page's parent while it sits in its scroll area.
    const QWidget* viewport = page->parentWidget();
    auto* scroller =
        viewport != nullptr ? dynamic_cast<PageScroller*>(viewport->parentWidget()) : nullptr;
    if (scroller != nullptr && scroller->widget() == page) {
        return scroller;
    }
    return const_cast<PropertyPage*>(page);
}

}  // namespace

void SetPagesScroll(PropertySheet& sheet) {
    sheet.setProperty(kPagesScroll, true);
}

bool PagesScroll(const PropertySheet& sheet) {
    return ScrollsPages(sheet);
}

void FitSheetToPages(PropertySheet& sheet, QSize least) {
    if (sheet.isMaximized() || sheet.isFullScreen()) {
        return;
    }
    QSize wanted = sheet.sizeHint().expandedTo(sheet.minimumSizeHint()).expandedTo(least);
    if (const QScreen* shown = sheet.screen(); shown != nullptr) {
        wanted = wanted.boundedTo(shown->availableGeometry().size());
    }
    // Before the first show the window has no size of its own yet.
    const bool sized = sheet.testAttribute(Qt::WA_Resized) || sheet.isVisible();
    const QSize fitted = (sized ? sheet.size() : QSize(0, 0)).expandedTo(wanted);
    if (fitted != sheet.size() || !sized) {
        sheet.resize(fitted);
    }
}

PropertySheet::PropertySheet(const QString& title, QWidget* parent, int startPage)
    : QDialog(parent),
      m_tabs(new QTabWidget(this)),
      m_buttonRow(new QHBoxLayout),
      m_startPage(startPage) {
    setWindowTitle(title);
    m_tabs->setObjectName(QStringLiteral("pages"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs, 1);
    layout->addLayout(m_buttonRow);
    CreateButtons();
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) { OnTabChanged(index); });
}

PropertySheet::~PropertySheet() {
    // Pages are still alive (they are children), but a derived sheet is already gone, so no
    // lifecycle call is made here; the timers are stopped so that none fires into the teardown.
    for (int i = 0; i < GetPageCount(); ++i) {
        GetPage(i)->m_timers->KillAll();
    }
}

void PropertySheet::CreateButtons() {
    m_buttonRow->addStretch(1);
    for (const ButtonSpec& spec : kButtonSpecs) {
        auto* button = new QPushButton(tr(spec.text), this);
        button->setObjectName(QString::fromLatin1(spec.objectName));
        // Enter is the sheet's to handle (OnEnterKey), never a focused button's.
        button->setAutoDefault(false);
        m_buttonRow->addWidget(button);
        m_buttons[Slot(spec.id)] = button;
    }
    GetButton(Button::Help)->hide();
    GetButton(Button::Apply)->setEnabled(false);
    connect(GetButton(Button::Ok), &QPushButton::clicked, this, Guarded("OK", [this] { OnOK(); }));
    connect(GetButton(Button::Cancel), &QPushButton::clicked, this,
            Guarded("Cancel", [this] { OnCancel(); }));
    connect(GetButton(Button::Apply), &QPushButton::clicked, this,
            Guarded("Apply", [this] { ApplyChanges(); }));
    connect(GetButton(Button::Help), &QPushButton::clicked, this,
            Guarded("Help", [this] { OnHelp(); }));
}

QPushButton* PropertySheet::GetButton(Button button) const {
    return m_buttons[Slot(button)];
}

void PropertySheet::AddPage(PropertyPage* page) {
    if (page == nullptr || GetPageIndex(page) >= 0) {
        return;
    }
    page->m_sheet = this;
    ShowStartOfTexts(*page);
    {
        FlagGuard guard(m_switching);
        QWidget* tab = page;
        if (ScrollsPages(*this)) {
            tab = new PageScroller(page, m_tabs);
        }
        m_tabs->addTab(tab, page->Caption());
    }
    if (m_initialized && ScrollsPages(*this)) {
        FitSheetToPages(*this);
    }
    if (m_initialized && m_active == nullptr) {
        RunGuarded("AddPage", [&] { ActivatePage(page); });
    }
    UpdateApplyButton();
}

void PropertySheet::RemovePage(PropertyPage* page) {
    const int index = GetPageIndex(page);
    if (index < 0) {
        return;
    }
    const bool wasActive = page == m_active;
    {
        FlagGuard guard(m_switching);
        QWidget* tab = m_tabs->widget(index);
        m_tabs->removeTab(index);
        if (auto* scroller = dynamic_cast<PageScroller*>(tab)) {
            // The page stays the sheet's, hidden until it is added again.
            scroller->takeWidget();
            page->hide();
            page->setParent(this);
            scroller->deleteLater();
        }
    }
    page->m_sheet = nullptr;
    page->m_modified = false;
    DestroyPageWindow(page);
    if (wasActive) {
        m_active = nullptr;
        if (m_initialized && GetPageCount() > 0) {
            RunGuarded("RemovePage", [&] { ActivatePage(GetPage(m_tabs->currentIndex())); });
        }
    }
    UpdateApplyButton();
}

int PropertySheet::GetPageCount() const {
    return m_tabs->count();
}

PropertyPage* PropertySheet::GetPage(int index) const {
    QWidget* tab = m_tabs->widget(index);
    if (auto* scroller = dynamic_cast<PageScroller*>(tab)) {
        return qobject_cast<PropertyPage*>(scroller->widget());
    }
    return qobject_cast<PropertyPage*>(tab);
}

int PropertySheet::GetPageIndex(const PropertyPage* page) const {
    for (int i = 0; i < GetPageCount(); ++i) {
        if (GetPage(i) == page) {
            return i;
        }
    }
    return -1;
}

int PropertySheet::GetActiveIndex() const {
    return GetPageIndex(m_active);
}

bool PropertySheet::SetActivePage(int index) {
    PropertyPage* page = GetPage(index);
    if (page == nullptr) {
        return false;
    }
    if (!m_initialized) {
        m_startPage = index;
        return true;
    }
    bool changed = false;
    RunGuarded("SetActivePage", [&] { changed = ActivatePage(page); });
    return changed;
}

bool PropertySheet::SetActivePage(PropertyPage* page) {
    return SetActivePage(GetPageIndex(page));
}

int PropertySheet::DoModal() {
    Initialize();
    return RunModal(*this);
}

void PropertySheet::Create() {
    Initialize();
    show();
}

void PropertySheet::EndDialog(int code) {
    done(code);
}

void PropertySheet::Initialize() {
    if (m_initialized) {
        return;
    }
    m_initialized = true;
    RunGuarded("OnInitDialog", [this] { OnInitDialog(); });
    if (ScrollsPages(*this)) {
        FitSheetToPages(*this);
    }
}


void PropertySheet::OnInitDialog() {
    if (GetPageCount() == 0) {
        return;
    }
    const int start = std::clamp(m_startPage, 0, GetPageCount() - 1);
    ActivatePage(GetPage(start));
}

bool PropertySheet::ActivatePage(PropertyPage* target) {
    if (target == nullptr || target == m_active) {
        return target != nullptr;
    }
    if (m_active != nullptr && m_active->HasWindow() && !m_active->OnKillActive()) {
        return false;
    }
    m_active = target;
    ShowTab(target);
    if (!target->HasWindow()) {
        target->m_hasWindow = true;
        target->OnInitDialog();
    }
    target->OnSetActive();
    // Fields a page builds only when it is first shown.
    ShowStartOfTexts(*target);
    return true;
}

void PropertySheet::ShowTab(PropertyPage* page) {
    FlagGuard guard(m_switching);
    m_tabs->setCurrentWidget(SheetTabOf(page));
}

void PropertySheet::OnTabChanged(int index) {
    if (m_switching || !m_initialized) {
        return;
    }
    PropertyPage* target = GetPage(index);
    // Keep the current page on screen while it decides whether it may be left.
    if (m_active != nullptr) {
        ShowTab(m_active);
    }
    RunGuarded("page change", [&] { ActivatePage(target); });
}

void PropertySheet::DestroyPageWindow(PropertyPage* page) {
    if (!page->HasWindow()) {
        return;
    }
    page->m_timers->KillAll();
    page->m_hasWindow = false;
    RunGuarded("OnDestroy", [page] { page->OnDestroy(); });
    // The page may have set timers again while it went down.
    page->m_timers->KillAll();
}

bool PropertySheet::ApplyChanges() {
    if (m_active != nullptr && m_active->HasWindow() && !m_active->OnKillActive()) {
        return false;
    }
    for (int i = 0; i < GetPageCount(); ++i) {
        PropertyPage* page = GetPage(i);
        if (!page->IsModified()) {
            continue;
        }
        if (!page->OnApply()) {
            ActivatePage(page);
            UpdateApplyButton();
            return false;
        }
        page->m_modified = false;
    }
    UpdateApplyButton();
    return true;
}

void PropertySheet::UpdateApplyButton() {
    bool anyModified = false;
    for (int i = 0; i < GetPageCount(); ++i) {
        anyModified = anyModified || GetPage(i)->IsModified();
    }
    GetButton(Button::Apply)->setEnabled(anyModified);
}

void PropertySheet::OnOK() {
    if (ApplyChanges()) {
        EndDialog(IDOK);
    }
}

void PropertySheet::OnCancel() {
    for (int i = 0; i < GetPageCount(); ++i) {
        PropertyPage* page = GetPage(i);
        if (page->HasWindow()) {
            page->OnCancel();
        }
    }
    EndDialog(IDCANCEL);
}

void PropertySheet::OnHelp() {
    if (m_active != nullptr && m_active->HasWindow()) {
        m_active->OnHelp();
    }
}

void PropertySheet::OnEnterKey() {
    if (GetButton(Button::Ok)->isEnabled()) {
        OnOK();
    }
}

void PropertySheet::OnEscapeKey() {
    OnCancel();
}

void PropertySheet::OnCloseRequest(int /*code*/) {
    OnCancel();
}

void PropertySheet::HandleCloseRequest(int code) {
    RunGuarded("close request", [&] { OnCloseRequest(code); });
}

void PropertySheet::keyPressEvent(QKeyEvent* event) {
    // F1 that no control of the window took asks for the same help as the Help button.
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        event->accept();
        RunGuarded("F1", [this] { OnHelp(); });
        return;
    }
    const bool enter = IsEnterKey(event->key());
    if (!enter && event->key() != Qt::Key_Escape) {
        QDialog::keyPressEvent(event);
        return;
    }
    // Never fall through to QDialog, which would press a default button or reject on its own.
    event->accept();
    RunGuarded(enter ? "Enter key" : "Escape key", [&] {
        PropertyPage* page = m_active;
        const bool pageTookIt = page != nullptr && page->HasWindow() &&
                                (enter ? page->OnEnterKey() : page->OnEscapeKey());
        if (pageTookIt) {
            return;
        }
        if (enter) {
            OnEnterKey();
        } else {
            OnEscapeKey();
        }
    });
}

void PropertySheet::closeEvent(QCloseEvent* event) {
    // The close box cancels like the Cancel button; the sheet ends through EndDialog, if at all.
    event->ignore();
    RunGuarded("close", [this] { OnCancel(); });
}

void PropertySheet::reject() {
    RunGuarded("reject", [this] { OnCancel(); });
}

void PropertySheet::done(int code) {
    QDialog::done(code);
    for (int i = 0; i < GetPageCount(); ++i) {
        DestroyPageWindow(GetPage(i));
    }
    m_active = nullptr;
    m_initialized = false;
}

}  // namespace kv::ui
