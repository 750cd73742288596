/*
 * Sets up LinearControl through its constructor arguments alone, adding no behaviour.
 */
#include "ui/OutputBar.h"

namespace kv::ui {

OutputBar::OutputBar(QWidget* parent) : LinearControl(Qt::Horizontal, Look::Bar, 1, parent) {}

}  // namespace kv::ui
