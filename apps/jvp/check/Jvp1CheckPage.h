#pragma once
// The Check page of Orlent JVP: the shared Check page window (the raw and scaled read-outs
// refreshed by timer 3 while the device is in Calibrate mode, the identity texts, the device
// picture, the Set I/P entry with its lamp, the Tools and pop-up menus) over Jvp1CheckModel, with
// the sheet's menu commands. UI thread only.

#include <functional>
#include <memory>

#include "check/Jvp1CheckModel.h"
#include "check/ModelCheckPage.h"

namespace kv::jvp {

struct Jvp1CheckPageLinks {
    Jvp1CheckLinks model;
    // The sheet's commands of the menus (Report Setup, Report, Detach Trend, Help).
    std::function<void(int id)> sheetCommand;
    // The detached trend window exists.
    std::function<bool()> trendDetached;
};

class Jvp1CheckPage final : public kv::appkit::ModelCheckPage<Jvp1CheckModel>,
                            public Jvp1CheckView {
    Q_OBJECT

public:
    explicit Jvp1CheckPage(Jvp1CheckPageLinks links, QWidget* parent = nullptr);
    ~Jvp1CheckPage() override;

protected:
    void OnInitDialog() override;
    void OnOtherCommand(int id) override;
    bool TrendDetachable() const override;

private:
    // Jvp1CheckView
    void ShowInfo(const Jvp1CheckInfo& info) override;

    Jvp1CheckPageLinks m_links;
};

}  // namespace kv::jvp
