/*
 * Forwards the model's view calls to the shared page window, which owns the rows. The identity
 * rows are defined by their order in the constructor, and the other methods rely on that order.
 */
#include "check/Jvp2xrCheckPage.h"

#include <utility>

namespace kv::jvp2xr {

namespace {

// Zero-based position of "longTag" in the constructor's row list; it must move with that entry.
constexpr std::size_t kLongTagRow = 1;

}  // namespace

Jvp2xrCheckPage::Jvp2xrCheckPage(CheckLinks links, QWidget* parent)
    : ModelCheckPage(Jvp2xrCheckFields(),
                     {{"tag", "Tag"},
                      {"longTag", "Long Tag"},
                      {"descriptor", "Descriptor"},
                      {"message", "Message"},
                      {"date", "Date"},
                      {"assemblyNumber", "Assembly Number"}},
                     parent) {
    // Created in the body because the model takes this page as its view, which needs the base
    // classes built first.
    m_model = std::make_unique<Jvp2xrCheckModel>(*this, std::move(links));
}

Jvp2xrCheckPage::~Jvp2xrCheckPage() = default;

void Jvp2xrCheckPage::OnInitDialog() {
    m_model->OnInitDialog();
}

void Jvp2xrCheckPage::ShowInfo(const CalibrateInfo& info) {
    // Same order as the constructor's row list, since the texts carry no keys.
    ShowIdentity({info.tag, info.longTag, info.descriptor, info.message, info.date, info.assembly});
}

void Jvp2xrCheckPage::ShowPressure(bool fitted, const std::string& unit) {
    ShowPressureRow(fitted, unit);
}

void Jvp2xrCheckPage::ShowLongTag(bool shown) {
    ShowIdentityRow(kLongTagRow, shown);
}

}  // namespace kv::jvp2xr
