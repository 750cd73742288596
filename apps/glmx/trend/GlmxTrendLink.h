#pragma once
// What joins Orlent GLMX's trend page to the program: the sheet's trend hooks (samples from the
// Monitor, Detach Trend, the tag refresh, the Tools menu, the detached window's state) and the
// host the shared trend page and detached window ask for the sheet's services. Samples and the
// tag go to the trend page in use: the detached window's while it exists, else the sheet's. The
// sheet is the program's main sheet, looked up at each call (it is built after the pages). UI
// thread only.

#include <QPointer>
#include <string>

#include "sheet/GlmxPageHooks.h"
#include "trend/TrendHost.h"

namespace kv::glmx {

class GlmxTrendPage;

class GlmxTrendLink final : public GlmxTrendHooks, public kv::appkit::TrendHost {
public:
    // The sheet's trend page.
    void SetPage(GlmxTrendPage* page) { m_page = page; }
    // The detached window's page while that window exists, else the sheet's page.
    GlmxTrendPage* PageInUse() const;

    // GlmxTrendHooks
    bool IsDetached() const override;
    bool DetachedWindowActive() const override;
    void Detach() override;
    void DestroyDetached() override;
    void ReadInfoFields() override;
    void BuildToolsMenu(QMenu& tools) override;
    void AddSample() override;

    // TrendHost
    QMenu* ToolsMenu() override;
    kv::appkit::CTrendPage* MainTrendPage() override;
    QWidget* MainWindow() override;
    void RemoveTrendPage() override;
    void AttachTrendPage() override;
    void DetachTrend() override;
    void ShowSheetHelp() override;
    void ShowHelp(int context) override;
    bool StartAbandoned() const override;
    std::string ProductTitle() const override;

private:
    QPointer<GlmxTrendPage> m_page;
};

}  // namespace kv::glmx
