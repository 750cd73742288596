/*
 * Fixes the inherited control to a vertical, wide-track form and adds no behaviour.
 */
#include "ui/LinearGauge.h"

namespace kv::ui {

LinearGauge::LinearGauge(QWidget* parent, int pointerCount)
    : LinearControl(Qt::Vertical, Look::Bar, pointerCount, parent) {}

}  // namespace kv::ui
