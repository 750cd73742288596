#pragma once
// A vertical linear gauge: a wide column filled up to the bar value, draggable pointers
// beside it, limit bands along the scale, coloured markers across it, the caption above and the
// value below.

#include "ui/LinearControl.h"

namespace kv::ui {

class LinearGauge : public LinearControl {
    Q_OBJECT

public:
    explicit LinearGauge(QWidget* parent = nullptr, int pointerCount = 1);
};

}  // namespace kv::ui
