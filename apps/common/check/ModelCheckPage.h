#pragma once
// A program's Check page over its own model, which owns the page's controller and takes the
// page's steps: its activation and timer (each guarded: a failure is reported and the page
// stays), its leaving (always allowed) and, when the page goes, the end of the controller's
// timer. The program builds the model in its page's constructor and adds its first showing and
// its rows. UI thread only.

#include <memory>

#include "check/CheckPage.h"
#include "ui/ExceptionBoundary.h"

namespace kv::appkit {

template <class ProgramModel>
class ModelCheckPage : public CheckPage {
public:
    ProgramModel& Model() { return *m_model; }

protected:
    using CheckPage::CheckPage;

    void OnSetActive() override {
        kv::ui::RunGuarded("Check", [this] { m_model->OnSetActive(); });
    }
    bool OnKillActive() override {
        m_model->OnKillActive();
        return true;
    }
    void OnTimer(int id) override {
        kv::ui::RunGuarded("Check", [this, id] { m_model->OnTimer(id); });
    }
    void OnDestroy() override { KillTimer(Checks().Model().Options().timerId); }
    CheckController& Checks() override { return m_model->Controller(); }

    std::unique_ptr<ProgramModel> m_model;
};

}  // namespace kv::appkit
