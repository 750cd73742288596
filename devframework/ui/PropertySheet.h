#pragma once
// A program's tabbed window: a dialog holding a QTabWidget of PropertyPages and a row of OK /
// Cancel / Apply / Help buttons. It runs the page lifecycle (see PropertyPage): a page change asks
// the current page's OnKillActive first and stays when it refuses; Apply and OK call OnApply of
// the modified pages; pages may be added and removed while the sheet runs (added pages go last).
// Enter and Escape go to the current page, then to OnEnterKey / OnEscapeKey, which a program
// overrides to decide what the keys do. F1 that no control of the window takes calls OnHelp, as
// the Help button does. Every handler runs through the exception boundary.
// Derived sheets customise buttons and the button row in OnInitDialog. UI thread only.

#include <QDialog>
#include <QPointer>
#include <array>

#include "ui/PropertyPage.h"

class QHBoxLayout;
class QPushButton;
class QTabWidget;

namespace kv::ui {

class PropertySheet : public QDialog {
    Q_OBJECT

public:
    enum class Button { Ok, Cancel, Apply, Help };

    explicit PropertySheet(const QString& title, QWidget* parent = nullptr, int startPage = 0);
    ~PropertySheet() override;

    // The sheet takes ownership of `page`.
    void AddPage(PropertyPage* page);
    // Takes the page off the tabs; it stays owned by the sheet and can be added again.
    void RemovePage(PropertyPage* page);
    int GetPageCount() const;
    PropertyPage* GetPage(int index) const;
    int GetPageIndex(const PropertyPage* page) const;
    PropertyPage* GetActivePage() const { return m_active; }
    int GetActiveIndex() const;
    // Before the sheet runs this picks the start page; afterwards it changes pages as a click on
    // the tab does. Returns false when the page does not exist or the current page refused.
    bool SetActivePage(int index);
    bool SetActivePage(PropertyPage* page);

    // OK, Cancel and Apply are shown, Help is hidden; Apply is enabled while a page is modified.
    QPushButton* GetButton(Button button) const;
    // The row holding the buttons (after a stretch), for status widgets of the program.
    QHBoxLayout* ButtonRow() const { return m_buttonRow; }
    QTabWidget* Tabs() const { return m_tabs; }

    // Initialises the sheet and runs it through the modal runner; returns the EndDialog code.
    int DoModal();
    // Initialises the sheet and shows it modeless.
    void Create();
    void EndDialog(int code);
    // What the Apply button does; false when a page refused (the sheet then shows that page).
    bool ApplyChanges();
    // A close asked for from outside the window (the notifier's RequestClose): runs
    // OnCloseRequest(code) through the exception boundary.
    void HandleCloseRequest(int code);

protected:
    // The base activates the start page; overrides call it first, as with a dialog.
    virtual void OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    virtual void OnHelp();
    // Keys the current page did not take. By default Enter presses OK (when it is enabled) and
    // Escape cancels; a program overrides these to give the keys other meanings or none.
    virtual void OnEnterKey();
    virtual void OnEscapeKey();
    // By default a close request cancels the sheet.
    virtual void OnCloseRequest(int code);

    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

public slots:
    void reject() override;
    void done(int code) override;

private:
    friend class PropertyPage;

    void CreateButtons();
    void Initialize();
    void UpdateApplyButton();
    void OnTabChanged(int index);
    bool ActivatePage(PropertyPage* target);
    void ShowTab(PropertyPage* page);
    void DestroyPageWindow(PropertyPage* page);

    QTabWidget* m_tabs;
    QHBoxLayout* m_buttonRow;
    std::array<QPushButton*, 4> m_buttons{};
    QPointer<PropertyPage> m_active;
    int m_startPage;
    bool m_initialized = false;
    bool m_switching = false;  // set while the sheet itself moves the tabs
};

}  // namespace kv::ui
