/*
 * Forwards the dialog's set-up to the model and draws the identity texts and pressure row the
 * model sends back.
 */
#include "check/Jvp2CheckPage.h"

#include <utility>

#include "ui/ExceptionBoundary.h"

namespace kv::jvp2 {

Jvp2CheckPage::Jvp2CheckPage(Jvp2CheckLinks links, QWidget* parent)
    : ModelCheckPage(Jvp2CheckFields(), kv::appkit::CheckIdentityRows(), parent) {
    // The model takes this page as its view, so it is made once the base page has been
    // constructed.
    m_model = std::make_unique<Jvp2CheckModel>(*this, std::move(links));
}

Jvp2CheckPage::~Jvp2CheckPage() = default;

void Jvp2CheckPage::OnInitDialog() {
    kv::ui::RunGuarded("Check", [this] { m_model->OnInitDialog(); });
}

void Jvp2CheckPage::ShowInfo(const Jvp2CalibrateInfo& info) {
    ShowIdentity({info.tag, info.descriptor, info.message, info.date, info.assembly});
}

void Jvp2CheckPage::ShowPressure(bool fitted, const std::string& unit) {
    ShowPressureRow(fitted, unit);
}

}  // namespace kv::jvp2
