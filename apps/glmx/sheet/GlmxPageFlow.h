#pragma once
// The flow the data pages of Orlent GLMX share around their models: the page operations handed
// on to the model, the view's wait cursor for a scope, and Apply (the entries checked, the page
// marked applied, then only with a change: stored and written under a wait cursor, and shown
// again from the device once every write was taken). UI thread only.

#include "sheet/GlmxPageHooks.h"

namespace kv::glmx {

// The view's wait cursor for a scope, also when a server call throws.
template <class View>
class GlmxWaitScope {
public:
    explicit GlmxWaitScope(View& view) : m_view(view) { m_view.SetWaitCursor(true); }
    ~GlmxWaitScope() { m_view.SetWaitCursor(false); }
    GlmxWaitScope(const GlmxWaitScope&) = delete;
    GlmxWaitScope& operator=(const GlmxWaitScope&) = delete;

private:
    View& m_view;
};

// Apply: `model` offers the page operations and MarkApplied (modified cleared, Apply off); a
// write that every command took shows the device's values again.
template <class Model, class View>
void GlmxApplyEntries(Model& model, View& view) {
    if (!model.ValidateEntries()) {
        return;
    }
    model.MarkApplied();
    if (!model.IsModified()) {
        return;
    }
    const GlmxWaitScope wait(view);
    model.StoreVariables();
    // Every change written and answered: the page shows what the device now holds, so that its
    // change test compares the device's values with themselves, not with the entries' wording.
    if (model.WriteToDevice()) {
        model.LoadDeviceValues();
    }
}

// The page operations of a page whose model does them; the page keeps its Tools menu.
template <class Model>
class GlmxModelPageOps : public GlmxPageOps {
public:
    void EnableControls(bool enable) override { PageModel().EnableControls(enable); }
    void ReadDeviceValues() override { PageModel().ReadDeviceValues(); }
    void LoadDeviceValues() override { PageModel().LoadDeviceValues(); }
    void ReadInfoFields() override { PageModel().ReadInfoFields(); }
    bool ValidateEntries() override { return PageModel().ValidateEntries(); }
    bool IsModified() const override { return PageModel().IsModified(); }
    void StoreVariables() override { PageModel().StoreVariables(); }
    bool WriteToDevice() override { return PageModel().WriteToDevice(); }

protected:
    virtual Model& PageModel() const = 0;
};

}  // namespace kv::glmx
