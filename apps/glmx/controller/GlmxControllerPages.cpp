#include "controller/GlmxControllerPages.h"

#include <utility>

#include "controller/ControllerPage.h"
#include "controller/CtrlParamPage.h"
#include "kv/platform/KvComError.h"
#include "sheet/GlmxSheet.h"
#include "startup/GlmxGlobals.h"

namespace kv::glmx {

namespace {

using kv::appkit::ControllerPage;
using kv::appkit::CtrlParamPage;

constexpr int kReportSetupCommand = 32950;
constexpr int kReportCommand = 32780;
constexpr int kDetachTrendCommand = 32824;

kv::appkit::ControllerPageHooks SheetHooks(GlmxPages& pages,
                                           std::function<void()> postMonitorManual) {
    kv::appkit::ControllerPageHooks hooks;
    hooks.sheetCommand = [&pages](int command) {
        const std::function<void()>* run = nullptr;
        if (command == kReportSetupCommand) {
            run = &pages.reportSetup;
        } else if (command == kReportCommand) {
            run = &pages.report;
        } else if (command == kDetachTrendCommand) {
            run = &pages.detachTrend;
        }
        if (run != nullptr && *run) {
            (*run)();
        }
    };
    hooks.help = [](int topic) {
        if (GlmxSheet* sheet = Glmx().mainSheet) {
            sheet->ShowHelp(topic);
        }
    };
    hooks.trendDetached = [&pages] {
        const GlmxTrendHooks* trend = pages.Hooks().trend;
        return trend != nullptr && trend->IsDetached();
    };
    hooks.setOperatingMode = [] {
        GlmxSheet* sheet = Glmx().mainSheet;
        if (sheet == nullptr) {
            return false;
        }
        sheet->ChangeMode(kOperatingMode);
        return *BoundBytes("Mode") == kOperatingMode;
    };
    hooks.postMonitorManual = std::move(postMonitorManual);
    return hooks;
}

}  // namespace

// What both pages do alike for the sheet: they show the identity again, have nothing the
// sheet's save question covers, fill the Tools menu, initialise again after leaving the sheet
// and show their values again on a refresh. A page already freed is left alone.
template <class Page>
class GlmxControllerPageLink : public GlmxControllerHooks {
public:
    explicit GlmxControllerPageLink(QPointer<Page>& page) : m_page(page) {}

    void ReadInfoFields() override {
        OnPage([](Page& page) { page.Model().ShowIdentity(); });
    }
    bool ValidateEntries() override { return true; }
    bool IsModified() const override { return false; }
    void StoreVariables() override {}
    bool WriteToDevice() override { return true; }
    void BuildToolsMenu(QMenu& tools) override {
        OnPage([&tools](Page& page) { page.BuildToolsMenu(tools); });
    }
    void OnShown() override {
        OnPage([this](Page& page) {
            page.SetStartAborted(Glmx().startAborted);
            EnableControls(true);
        });
    }
    void ClearInitialised() override {
        OnPage([](Page& page) { page.Model().ClearInitialised(); });
    }
    void RefreshValues() override { LoadDeviceValues(); }

protected:
    template <class F>
    void OnPage(F&& run) {
        if (m_page != nullptr) {
            run(*m_page);
        }
    }

private:
    QPointer<Page>& m_page;
};

// The Controller page as the sheet sees it. Its values are the Monitor's: it reads nothing.
class GlmxControllerPages::ControllerLink final : public GlmxControllerPageLink<ControllerPage> {
public:
    using GlmxControllerPageLink::GlmxControllerPageLink;

    void EnableControls(bool enable) override {
        OnPage([enable](ControllerPage& page) { page.Model().EnableController(enable); });
    }
    void ReadDeviceValues() override {}
    void LoadDeviceValues() override {
        OnPage([](ControllerPage& page) { page.Model().ShowUnitsAndRanges(); });
    }
    void ModeChanged(int mode) override {
        OnPage([mode](ControllerPage& page) { page.Model().ShowModeState(mode); });
    }
};

// The Controller Parameters page as the sheet sees it: it reads the controller data itself and
// writes them with its own Apply buttons.
class GlmxControllerPages::ParametersLink final : public GlmxControllerPageLink<CtrlParamPage> {
public:
    using GlmxControllerPageLink::GlmxControllerPageLink;

    void EnableControls(bool enable) override {
        OnPage([enable](CtrlParamPage& page) { page.Model().EnableEditing(enable); });
    }
    void ReadDeviceValues() override {
        OnPage([](CtrlParamPage& page) {
            // A failed server call is shown here: the pages still join the sheet with what the
            // bound variables hold.
            try {
                page.Model().ReadDeviceValues(Glmx().controllerEnabled);
            } catch (const KvComError& error) {
                kv::appkit::ShowServerFailure(error);
            }
        });
    }
    void LoadDeviceValues() override {
        OnPage([](CtrlParamPage& page) { page.Model().LoadDeviceValues(); });
    }
    void ModeChanged(int /*mode*/) override {}
};

GlmxControllerPages::GlmxControllerPages(GlmxPages& pages, std::function<void()> postMonitorManual)
    : m_controller(new ControllerPage(
          m_device, SheetHooks(pages, std::move(postMonitorManual)),
          kv::appkit::ControllerOptions{.setpointLevel = &Glmx().setpointLevel})),
      m_parameters(new CtrlParamPage(m_device, SheetHooks(pages, {}))),
      m_controllerLink(std::make_unique<ControllerLink>(m_controller)),
      m_parametersLink(std::make_unique<ParametersLink>(m_parameters)) {
    m_controller->setObjectName(QStringLiteral("controllerPage"));
    m_parameters->setObjectName(QStringLiteral("controllerParametersPage"));
}

GlmxControllerPages::~GlmxControllerPages() = default;

ControllerPage* GlmxControllerPages::Controller() const {
    return m_controller;
}

CtrlParamPage* GlmxControllerPages::Parameters() const {
    return m_parameters;
}

GlmxControllerHooks* GlmxControllerPages::ControllerHooks() const {
    return m_controllerLink.get();
}

GlmxControllerHooks* GlmxControllerPages::ParametersHooks() const {
    return m_parametersLink.get();
}

}  // namespace kv::glmx
