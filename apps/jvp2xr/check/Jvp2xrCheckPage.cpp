#include "check/Jvp2xrCheckPage.h"

#include <utility>

namespace kv::jvp2xr {

namespace {

constexpr std::size_t kLongTagRow = 1;

}  // namespace

Jvp2xrCheckPage::Jvp2xrCheckPage(CheckLinks links, QWidget* parent)
    : kv::appkit::CheckPage(Jvp2xrCheckFields(),
                            {{"tag", "Tag"},
                             {"longTag", "Long Tag"},
                             {"descriptor", "Descriptor"},
                             {"message", "Message"},
                             {"date", "Date"},
                             {"assemblyNumber", "Assembly Number"}},
                            parent),
      m_model(std::make_unique<Jvp2xrCheckModel>(*this, std::move(links))) {}

Jvp2xrCheckPage::~Jvp2xrCheckPage() = default;

void Jvp2xrCheckPage::OnInitDialog() {
    m_model->OnInitDialog();
}

void Jvp2xrCheckPage::OnSetActive() {
    m_model->OnSetActive();
}

bool Jvp2xrCheckPage::OnKillActive() {
    m_model->OnKillActive();
    return true;
}

void Jvp2xrCheckPage::OnTimer(int id) {
    m_model->OnTimer(id);
}

void Jvp2xrCheckPage::OnDestroy() {
    KillTimer(kv::appkit::kCheckTimer);
}

void Jvp2xrCheckPage::ShowInfo(const CalibrateInfo& info) {
    ShowIdentity({info.tag, info.longTag, info.descriptor, info.message, info.date, info.assembly});
}

void Jvp2xrCheckPage::ShowPressure(bool fitted, const std::string& unit) {
    ShowPressureRow(fitted, unit);
}

void Jvp2xrCheckPage::ShowLongTag(bool shown) {
    ShowIdentityRow(kLongTagRow, shown);
}

}  // namespace kv::jvp2xr
