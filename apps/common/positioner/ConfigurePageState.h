#pragma once
// The state the Configure page models of the table-driven positioners keep alike: the view (null
// for the windowless page of a data-file restore), the page's copy of the entries, the
// initialised, editing, modified and not-written flags, the entries taken from the view, a check
// box put back when another entry is bad, the Apply button that follows the modified flag, and
// the change test and write that keep a write the device did not take as a change. `ValueSet` is
// the program's entries; `View` offers ReadValues (none after a conversion message), EnableApply
// and, for the change test, PeekValues. UI thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace kv::appkit {

// The entries the three positioners' Configure pages hold alike, as their controls hold them:
// the identity, the pressure unit's text and the language's index, the position error band and
// times, the limits with their boxes, the near closed value and bumpless transfer. A program's
// values derive from it and add their own.
struct PositionerEntries {
    std::string tag, descriptor, message, date;
    std::int64_t assembly = 0;
    int pollingAddress = 0;
    std::string pressureUnit;  // the combo's text: "psi", "bar", "kPa" (JVP: or the device's unit)
    int language = 0;          // the combo's selection
    float errorBand = 0.0F;
    bool time1Enable = false;
    float time1 = 0.0F;  // s
    bool time2Enable = false;
    float time2 = 0.0F;
    bool tightShutoffEnable = false;
    float tightShutoff = 0.0F;
    bool lowerLimitEnable = false;
    float lowerLimit = 0.0F;
    bool upperLimitEnable = false;
    float upperLimit = 0.0F;
    float nearClosed = 0.0F;
    bool bumpless = false;

    friend bool operator==(const PositionerEntries&, const PositionerEntries&) = default;
};

// The widgets of a Configure page as its model sees them (tests record it). `Shown` are the
// further arguments of ShowValues (which dependent controls show), when the program has them.
template <class Values, class Enabling, class... Shown>
class PositionerConfigureView {
public:
    virtual ~PositionerConfigureView() = default;
    // UpdateData(TRUE) over `values`: none after the conversion message of a bad entry.
    virtual std::optional<Values> ReadValues(const Values& values) = 0;
    // The same without a message (the change test while the user types).
    virtual std::optional<Values> PeekValues(const Values& values) { return ReadValues(values); }
    // UpdateData(FALSE) and the dependent controls' visibility.
    virtual void ShowValues(const Values& values, const Shown&... shown) = 0;
    virtual void EnableControls(const Enabling& enabling) = 0;
    virtual void EnableApply(bool enable) = 0;
};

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

// The check of a page's entries before a store, made only while `checked` (a shown, editable
// page): entries that do not read (`read` false, the view has told why) or a refused check
// (`firstFailure()`, said by `tell`) stop the store.
template <class Read, class FirstFailure, class Tell>
bool EntriesPass(bool checked, Read&& read, FirstFailure&& firstFailure, Tell&& tell) {
    if (!checked) {
        return true;
    }
    if (!read()) {
        return false;
    }
    if (const auto failure = firstFailure()) {
        tell(*failure);
        return false;
    }
    return true;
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
        const bool changed = TypedEntriesDiffer(std::forward<Differs>(differs));
        if (!changed && m_editable && m_initialised) {
            SetModified(false);
        }
        return changed;
    }
    // The same test without touching the modified flag: entries that do not read count as a
    // change.
    template <class Differs>
    bool TypedEntriesDiffer(Differs&& differs) const {
        if (!m_editable || !m_initialised) {
            return false;
        }
        if (m_unwritten) {
            return true;
        }
        const std::optional<ValueSet> typed = m_view->PeekValues(m_values);
        return !typed || differs(*typed);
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
