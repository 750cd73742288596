#pragma once
// The dialogs the Advanced Setup page opens from its buttons: the Database dialog, the Filters
// and Tuning dialog and the Calibration Tools dialog. The program's dialog parts install their
// implementation on the page, or the page's default runs them (it tells the user that a dialog
// not built yet is not available). UI thread only.

#include <memory>

class QWidget;

namespace kv::level38900 {

class AdvancedSetupDialogs {
public:
    virtual ~AdvancedSetupDialogs() = default;
    // True when the user took the dialog's values (the page is then modified).
    virtual bool RunDatabase(QWidget* parent) = 0;
    virtual void RunFiltersAndTuning(QWidget* parent) = 0;
    virtual void RunCalibrationTools(QWidget* parent) = 0;
    // The Database dialog follows the page's editing and its showing of the device values.
    virtual void SetDatabaseEditable(bool /*editable*/) {}
    virtual void ClearDatabaseChanged() {}
};

// The default: the dialogs that exist run; the others say they are not available yet.
AdvancedSetupDialogs& UnavailableAdvancedSetupDialogs();
// The dialogs of the program's page `page`: the Database dialog, made with the page as parent
// at its first opening and kept for the page's life; the others as the default has them.
std::unique_ptr<AdvancedSetupDialogs> MakeLevelAdvancedSetupDialogs(QWidget& page);

}  // namespace kv::level38900
