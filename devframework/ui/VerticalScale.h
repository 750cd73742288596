#pragma once
// A vertical scale: as HorizontalScale, standing up, values growing upwards (a level
// with its setpoint pointer).

#include "ui/LinearControl.h"

namespace kv::ui {

class VerticalScale : public LinearControl {
    Q_OBJECT

public:
    explicit VerticalScale(QWidget* parent = nullptr);
};

}  // namespace kv::ui
