#include "datafile/JvpDataFileUi.h"

#include "configure/JvpConfigureFields.h"

namespace kv::jvp4000 {

JvpDataFileHooks JvpDataFileUiHooks(QWidget* parent) {
    JvpDataFileHooks hooks;
    hooks.chooser = kv::appkit::QtFileChooser(parent);
    hooks.writeConfiguration = [] {
        JvpConfigureFields fields;
        fields.WriteToDevice();
    };
    return hooks;
}

}  // namespace kv::jvp4000
