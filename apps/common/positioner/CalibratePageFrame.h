#pragma once
// What the Calibrate pages of the table-driven positioners do alike around their own boxes: the
// page's steps forwarded to its model, each guarded so that a failure is told instead of thrown
// into Qt; the context menu opened at the click; the dialogs the procedures ask for (the Manual
// Find Stops prompt, a sensor's calibration point) and the page's wait cursor. Each program keeps
// its fields, texts and rows. UI thread only.

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "positioner/CalibratePageSteps.h"
#include "positioner/MonitorPageParts.h"
#include "ui/PropertyPage.h"

class QContextMenuEvent;
class QFormLayout;
class QGridLayout;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;

namespace kv::appkit {

// Where the context menu opens: its top left corner at the click, or its top right corner.
enum class ContextMenuPlace { AtClick, EndingAtClick };

// A point of the Sensor Calibration dialog: the value typed and whether it sets the high end.
struct SensorPoint {
    float value = 0.0F;
    bool high = false;
};

// What a Calibrate page gives its frame once its model exists.
struct CalibratePageHooks {
    CalibratePageSteps* steps = nullptr;
    // The page's first display.
    std::function<void()> init;
    // The context menu's entries.
    std::function<void(QMenu& menu)> contextMenu;
};

class CalibratePageFrame : public kv::ui::PropertyPage {
    Q_OBJECT

public:
    explicit CalibratePageFrame(ContextMenuPlace menuPlace, QWidget* parent = nullptr);
    ~CalibratePageFrame() override;

protected:
    void OnInitDialog() final;
    void OnSetActive() final;
    bool OnKillActive() final;
    void OnTimer(int id) final;
    void OnDestroy() final;
    void contextMenuEvent(QContextMenuEvent* event) final;

    void SetHooks(CalibratePageHooks hooks) { m_hooks = std::move(hooks); }
    // The procedures' wait cursor: each On undone by one Off.
    std::function<void(bool on)> WaitCursor();

private:
    ContextMenuPlace m_menuPlace;
    CalibratePageHooks m_hooks;
    WaitCursorCount m_waitCursor;
};

// A button with `text` named `objectName`; an empty label named `objectName`.
QPushButton* NamedButton(const char* text, const char* objectName);
QLabel* NamedLabel(const char* objectName);

// The box's layout: the form's rows, then `button` at the right below them.
void SetFormWithButton(QGroupBox* box, QFormLayout* form, QPushButton* button);

// Puts `widget` into the grid's cell; a null widget leaves the cell empty.
void PutInGrid(QGridLayout* grid, QWidget* widget, std::size_t row, std::size_t column);

// The grid's rows of widgets, column by column; null cells stay empty.
template <std::size_t Columns, std::size_t Rows>
void FillGrid(QGridLayout* grid, const std::array<std::array<QWidget*, Columns>, Rows>& rows) {
    for (std::size_t row = 0; row < Rows; ++row) {
        for (std::size_t column = 0; column < Columns; ++column) {
            PutInGrid(grid, rows[row][column], row, column);
        }
    }
}

// Runs `work` as a step of a Calibrate page: what it throws is told, not passed on.
void RunCalibrateStep(const std::function<void()>& work);

// The Manual Find Stops prompt with `message`: true for OK. `parent` may be null (the prompts
// of a procedure's own have none).
bool AskManualFindStops(QWidget* parent, const std::string& message);

// The Sensor Calibration dialog with its prompt and units: nothing unless an end was chosen.
std::optional<SensorPoint> AskSensorPoint(QWidget* parent, const std::string& prompt,
                                          const std::string& units);

}  // namespace kv::appkit
