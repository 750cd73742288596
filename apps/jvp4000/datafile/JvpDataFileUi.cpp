/*
 * Builds the hooks that let data file routines use real file dialogs and the Configure fields.
 */
#include "datafile/JvpDataFileUi.h"

#include "configure/JvpConfigureFields.h"
#include "monitor/JvpTrend.h"

namespace kv::jvp4000 {

JvpDataFileHooks JvpDataFileUiHooks(QWidget* parent) {
    JvpDataFileHooks hooks;
    hooks.chooser = kv::appkit::QtFileChooser(parent);
    hooks.writeConfiguration = [] {
        // Each write uses a new fields object, its unit hand-over set first.
        JvpConfigureFields fields;
        fields.setPressureUnits = &HandPressureUnitsToTrend;
        fields.WriteToDevice();
    };
    return hooks;
}

}  // namespace kv::jvp4000
