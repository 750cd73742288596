#pragma once
// The read-only identity of the controller pages of Orlent JVP: tag, descriptor, message, date
// and final assembly number, as the bound variables hold them. UI thread only.

#include <QGroupBox>
#include <array>

#include "check/Jvp1InfoTexts.h"

class QLineEdit;

namespace kv::jvp {

class Jvp1IdentityBox final : public QGroupBox {
public:
    explicit Jvp1IdentityBox(QWidget* parent = nullptr);
    void Show(const Jvp1CheckInfo& identity);

private:
    std::array<QLineEdit*, 5> m_edits{};
};

}  // namespace kv::jvp
