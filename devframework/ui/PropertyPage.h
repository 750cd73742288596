#pragma once
// Base of every page of a property sheet. The sheet drives the lifecycle the programs are written
// in: OnInitDialog once when the page is first shown (again after it was removed and added back),
// OnSetActive whenever it becomes the current tab, OnKillActive before it stops being current (it
// may refuse), OnApply for a modified page when the user applies or presses OK, OnCancel when the
// sheet is cancelled, OnDestroy when the page leaves the sheet or the sheet ends. A page that is
// not initialised "has no window": no lifecycle call reaches it and its timers are stopped.
// The sheet owns the page once it is added (Qt parent). UI thread only.

#include <QString>
#include <QWidget>
#include <chrono>
#include <memory>

namespace kv::ui {

class PropertySheet;
class TimerSet;

class PropertyPage : public QWidget {
    Q_OBJECT

public:
    explicit PropertyPage(const QString& caption, QWidget* parent = nullptr);
    ~PropertyPage() override;

    const QString& Caption() const { return m_caption; }
    // The sheet the page is on, or nullptr.
    PropertySheet* GetSheet() const { return m_sheet; }
    bool HasWindow() const { return m_hasWindow; }

    // Marks the page as holding changes to apply; the sheet enables Apply while any page does.
    void SetModified(bool modified = true);
    bool IsModified() const { return m_modified; }

    // Window timers of this page; ticks call OnTimer(id). See TimerSet.
    void SetTimer(int id, std::chrono::milliseconds interval);
    void KillTimer(int id);
    bool IsTimerActive(int id) const;
    const TimerSet& Timers() const { return *m_timers; }

protected:
    virtual void OnInitDialog() {}
    virtual void OnSetActive() {}
    // Returns false to keep the page current (e.g. an entry does not validate).
    virtual bool OnKillActive() { return true; }
    // Returns false when the changes cannot be applied; the sheet then shows this page and stays.
    virtual bool OnApply() { return true; }
    virtual void OnCancel() {}
    virtual void OnHelp() {}
    virtual void OnDestroy() {}
    virtual void OnTimer(int /*id*/) {}
    // Enter and Escape reach the current page before the sheet; return true to consume the key.
    virtual bool OnEnterKey() { return false; }
    virtual bool OnEscapeKey() { return false; }

private:
    friend class PropertySheet;

    QString m_caption;
    PropertySheet* m_sheet = nullptr;
    bool m_hasWindow = false;
    bool m_modified = false;
    std::unique_ptr<TimerSet> m_timers;
};

}  // namespace kv::ui
