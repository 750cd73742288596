#pragma once
// Orlent GLMX's two controller pages: the shared Controller and Controller Parameters pages over
// the transmitter, and what the main sheet calls on them (GlmxControllerHooks). Their Report
// Setup, Report and Detach Trend go to the sheet's commands, Help to the sheet's help, Set Local
// to the sheet's change to mode 3 and Set Manual to the Monitor's command 32772; the Controller
// page keeps the program's working setpoint in level units (the trend plots it). Both pages are
// operable from the time the sheet shows them. UI thread only.

#include <QPointer>
#include <functional>
#include <memory>

#include "controller/GlmxControllerDevice.h"
#include "sheet/GlmxPageHooks.h"

namespace kv::appkit {
class ControllerPage;
class CtrlParamPage;
}  // namespace kv::appkit

namespace kv::glmx {

class GlmxPages;

class GlmxControllerPages {
public:
    // `pages` outlives these; `postMonitorManual` posts the Monitor's Set Manual Mode.
    GlmxControllerPages(GlmxPages& pages, std::function<void()> postMonitorManual);
    ~GlmxControllerPages();
    GlmxControllerPages(const GlmxControllerPages&) = delete;
    GlmxControllerPages& operator=(const GlmxControllerPages&) = delete;

    // The pages, owned by the sheet once it holds them (GlmxPages::Place frees the others).
    kv::appkit::ControllerPage* Controller() const;
    kv::appkit::CtrlParamPage* Parameters() const;
    GlmxControllerHooks* ControllerHooks() const;
    GlmxControllerHooks* ParametersHooks() const;

private:
    class ControllerLink;
    class ParametersLink;

    GlmxControllerDevice m_device;
    QPointer<kv::appkit::ControllerPage> m_controller;
    QPointer<kv::appkit::CtrlParamPage> m_parameters;
    std::unique_ptr<ControllerLink> m_controllerLink;
    std::unique_ptr<ParametersLink> m_parametersLink;
};

}  // namespace kv::glmx
