/*
 * Fixes the orientation and look that LinearControl is built with.
 */
#include "ui/VerticalScale.h"

namespace kv::ui {

VerticalScale::VerticalScale(QWidget* parent)
    : LinearControl(Qt::Vertical, Look::Scale, 1, parent) {}

}  // namespace kv::ui
