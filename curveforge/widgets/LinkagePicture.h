#pragma once
// The drawing of a lever linkage beside the lever dialog's choices: the pivot, the lever arm L1
// and the valve stem with its stroke S, and for the compound lever the link L2 and the offset L3.

#include <QWidget>

namespace kv::curveforge {

class LinkagePicture final : public QWidget {
public:
    LinkagePicture(bool compound, QWidget* parent);
    QSize sizeHint() const override { return {192, 192}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_compound;
};

}  // namespace kv::curveforge
