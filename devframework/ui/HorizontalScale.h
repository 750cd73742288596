#pragma once
// A horizontal scale: a thin track with ticks, the present value as a slim bar, one
// pointer for a setting (pointer 0, draggable when the program allows it) and fixed markers
// (e.g. the expected position).

#include "ui/LinearControl.h"

namespace kv::ui {

class HorizontalScale : public LinearControl {
    Q_OBJECT

public:
    explicit HorizontalScale(QWidget* parent = nullptr);
};

}  // namespace kv::ui
