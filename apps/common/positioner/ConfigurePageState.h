#pragma once
// The state the Configure page models of the table-driven positioners keep alike: the view (null
// for the windowless page of a data-file restore), the page's copy of the entries, the
// initialised, editing, modified and not-written flags, the entries taken from the view, a check
// box put back when another entry is bad, the Apply button that follows the modified flag, and
// the change test and write that keep a write the device did not take as a change. `ValueSet` is
// the program's entries; `View` offers ReadValues (none after a conversion message), EnableApply
// and, for the change test, PeekValues. UI thread only.

#include <optional>
#include <utility>

namespace kv::appkit {

// The write rule of the pages that edit device values: runs `write` (true when the device took
// every command); a write not taken, or one that throws, keeps the page changed (`unwritten` set,
// `setModified(true)`), so that the entries are neither lost nor taken for written; a taken write
// makes the page unchanged.
template <class Write, class SetModified>
bool WriteKeepingChanges(Write&& write, bool& unwritten, SetModified&& setModified) {
    bool written = false;
    try {
        written = write();
    } catch (...) {
        unwritten = true;
        setModified(true);
        throw;
    }
    unwritten = !written;
    setModified(!written);
    return written;
}

template <class ValueSet, class View>
class ConfigurePageState {
public:
    bool Initialised() const { return m_initialised; }
    bool Editable() const { return m_editable; }
    bool Modified() const { return m_modified; }
    ValueSet& Values() { return m_values; }
    const ValueSet& Values() const { return m_values; }

    // The entries from the view while the window exists; false after a conversion message.
    bool ReadValues() {
        if (!m_initialised) {
            return true;
        }
        std::optional<ValueSet> read = m_view->ReadValues(m_values);
        if (!read) {
            return false;
        }
        m_values = std::move(*read);
        return true;
    }

protected:
    explicit ConfigurePageState(View* view) : m_view(view) {}

    // The identity the sheet refreshes on all pages: `load` puts the bound identity texts into
    // the entries, whose other fields stay as typed, and `show` shows them. Nothing without the
    // window.
    template <class Load, class Show>
    void RefreshIdentity(Load&& load, Show&& show) {
        if (!m_initialised) {
            return;
        }
        (void)ReadValues();
        load(m_values);
        show();
    }
    ~ConfigurePageState() = default;

    // The entries for a check box's handler; with a bad entry elsewhere the box gets `restored`
    // back and `show` shows the page again.
    template <class Show>
    bool ReadOrRestore(bool ValueSet::*check, bool restored, Show&& show) {
        if (ReadValues()) {
            return true;
        }
        m_values.*check = restored;
        show();
        return false;
    }

    // The entries were stored but the device did not take them (or they were not sent): the page
    // stays changed until a write is taken or the device's values are loaded again.
    void MarkUnwritten() {
        m_unwritten = true;
        SetModified(true);
    }

    // Also from a change test, which may find the page unchanged again.
    void SetModified(bool modified) const {
        m_modified = modified;
        if (m_initialised) {
            m_view->EnableApply(modified && m_editable);
        }
    }

    // The change test over the view's entries (its PeekValues, which tells nothing): a write the
    // device did not take counts as a change; entries that read and in which `differs` finds no
    // difference from the bound values make the page unchanged again.
    template <class Differs>
    bool EntriesChanged(Differs&& differs) const {
        if (!m_editable || !m_initialised) {
            return false;
        }
        if (m_unwritten) {
            return true;
        }
        const std::optional<ValueSet> typed = m_view->PeekValues(m_values);
        if (typed && !differs(*typed)) {
            SetModified(false);
            return false;
        }
        return true;
    }

    // Runs `write` (true when the device took every command); a write not taken, or one that
    // throws, keeps the page changed, so that the entries are neither lost nor taken for written.
    template <class Write>
    bool WriteKeepingChanges(Write&& write) {
        return kv::appkit::WriteKeepingChanges(std::forward<Write>(write), m_unwritten,
                                               [this](bool modified) { SetModified(modified); });
    }

    View* m_view;
    ValueSet m_values;
    bool m_initialised = false;
    bool m_editable = false;
    mutable bool m_modified = false;
    // The last write was not taken whole: the bound values hold what the device may not.
    bool m_unwritten = false;
};

}  // namespace kv::appkit
