#pragma once
// The Check page of Orlent JVP2: the shared Check page window (read-outs refreshed by timer 7,
// the identity texts, the device picture, the Set I/P entry with its lamp, the Tools and pop-up
// menus) over Jvp2CheckModel. UI thread only.

#include <memory>
#include <string>

#include "check/Jvp2CheckModel.h"
#include "check/ModelCheckPage.h"

namespace kv::jvp2 {

class Jvp2CheckPage final : public kv::appkit::ModelCheckPage<Jvp2CheckModel>,
                            public Jvp2CheckView {
    Q_OBJECT

public:
    explicit Jvp2CheckPage(Jvp2CheckLinks links, QWidget* parent = nullptr);
    ~Jvp2CheckPage() override;

protected:
    void OnInitDialog() override;

private:
    // Jvp2CheckView
    void ShowInfo(const Jvp2CalibrateInfo& info) override;
    void ShowPressure(bool fitted, const std::string& unit) override;
};

}  // namespace kv::jvp2
