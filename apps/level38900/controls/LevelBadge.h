#pragma once
// The product badge the program's pages carry: the label control showing "38900" in the
// program's colour and size. UI thread only.

namespace kv::ui {
class LabelControl;
}

namespace kv::level38900 {

void ShowLevelBadge(kv::ui::LabelControl& badge);

}  // namespace kv::level38900
