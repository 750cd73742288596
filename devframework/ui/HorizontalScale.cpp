/*
 * Sets the shared linear control to a horizontal, thin-track look with one pointer.
 */
#include "ui/HorizontalScale.h"

namespace kv::ui {

HorizontalScale::HorizontalScale(QWidget* parent)
    : LinearControl(Qt::Horizontal, Look::Scale, 1, parent) {}

}  // namespace kv::ui
