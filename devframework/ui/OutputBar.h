#pragma once
// A horizontal output bar: a wide track filled up to the output value, the value written
// above it, and one pointer for the manual output (pointer 0, draggable in manual mode).

#include "ui/LinearControl.h"

namespace kv::ui {

class OutputBar : public LinearControl {
    Q_OBJECT

public:
    explicit OutputBar(QWidget* parent = nullptr);
};

}  // namespace kv::ui
