/*
 * Joins the shared Check page window to a Jvp1CheckModel created with the page as its view. Window
 * events and menu commands go to the model or the sheet, and the model's identity texts come back
 * through ShowInfo.
 */
#include "check/Jvp1CheckPage.h"

#include <utility>

#include "startup/Jvp1Globals.h"
#include "ui/ExceptionBoundary.h"

namespace kv::jvp {

Jvp1CheckPage::Jvp1CheckPage(Jvp1CheckPageLinks links, QWidget* parent)
    : ModelCheckPage(Jvp1CheckFields(), kv::appkit::CheckIdentityRows(), parent),
      m_links(std::move(links)) {
    m_model = std::make_unique<Jvp1CheckModel>(*this, m_links.model);
}

Jvp1CheckPage::~Jvp1CheckPage() = default;

void Jvp1CheckPage::OnInitDialog() {
    kv::ui::RunGuarded("Check", [this] { m_model->OnInitDialog(Jvp1().startAborted); });
}

void Jvp1CheckPage::OnOtherCommand(int id) {
    if (id == kCheckManualMode) {
        m_model->OnManualMode();
    } else if (m_links.sheetCommand) {
        m_links.sheetCommand(id);
    }
}

bool Jvp1CheckPage::TrendDetachable() const {
    // Without a link the trend counts as not detached, so it can be detached.
    return !(m_links.trendDetached && m_links.trendDetached());
}

void Jvp1CheckPage::ShowInfo(const Jvp1CheckInfo& info) {
    ShowIdentity({info.tag, info.descriptor, info.message, info.date, info.assembly});
    ShowPressureRow(true, info.pressureUnit);
}

}  // namespace kv::jvp
