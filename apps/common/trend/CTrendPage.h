#pragma once
// The "Trend" page: the window of TrendPageModel. It paints the chart into an image, drives a
// scroll bar with the model's Win32 scroll semantics (limit = max - page + 1), zooms with a rubber
// band, turns Enter into Tab, and offers the trend commands (Refresh, Stop, trend files, Detach
// Trend, Help, Capture to Clipboard) on the sheet's Tools menu and a pop-up menu. The page is
// owned by its sheet; the host outlives it. UI thread only.

#include <QImage>
#include <QRect>
#include <array>
#include <memory>
#include <string>

#include "trend/TrendPageModel.h"
#include "ui/PropertyPage.h"

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QRubberBand;
class QScrollBar;

namespace kv::ui {
class HorizontalScale;
class LabelControl;
class RepaintThrottle;
}  // namespace kv::ui

namespace kv::appkit {

class TrendHost;

// The Capture to Clipboard button; the menu commands' ids are in TrendOptions::commands.
constexpr int kCmdCaptureToClipboard = 1178;

class CTrendPage : public kv::ui::PropertyPage {
    Q_OBJECT

public:
    static constexpr int kScrollBarId = 100;
    static constexpr int kTagLabelId = 1009;
    static constexpr int kProductLabelId = 1179;
    static constexpr int kScaleId = 1014;
    static constexpr int kYLowId = 1019;
    static constexpr int kYHighId = 1020;

    CTrendPage(TrendHost& host, TrendSetup setup, QWidget* parent = nullptr);
    ~CTrendPage() override;

    TrendPageModel& Model() { return m_model; }
    const TrendPageModel& Model() const { return m_model; }

    void AddSamples();
    void UpdateTagAndUnits();
    void SetPressureUnits(int code);
    // The Monitor shows another pressure unit: the right axis follows it (the model's
    // ChangeRightAxisUnit) and the chart is drawn again.
    void ChangeRightAxisUnit();
    void ClearAllPoints();
    void BuildToolsMenu();
    void CopyFrom(CTrendPage& source);
    void UpdateTagLabel();
    // The pressure channels' captions for the page's unit (TrendSetup::relabelChannels).
    void UpdatePressureLabels();
    void ResetScrollRange();

    // The commands, as the menus (ids of TrendOptions::commands) and the capture button run them.
    void RunCommand(int id);
    QCheckBox* ChannelCheck(int channel) const;
    // The pop-up menu of a right click outside the plot (the Tools commands).
    QMenu* PopupMenu() const { return m_popup; }
    QScrollBar* ScrollBar() const { return m_scrollBar; }
    QString CursorText() const;
    // The picture of the plot area last painted.
    const QImage& LastPaint() const { return m_image; }
    // Remembered trend file names (title, full path, folder).
    const QString& FilePath() const { return m_filePath; }

protected:
    void OnInitDialog() override;
    void OnSetActive() override;
    void OnDestroy() override;
    bool OnEnterKey() override;
    void OnHelp() override;

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // For an application's page: its side panel (a column of controls), a channel's check box,
    // and the steps its own handlers share with this page's.
    QWidget* SidePanel() const { return m_side; }
    // Shows or hides a channel's check box and colour key.
    void ShowChannel(int channel, bool shown);
    kv::ui::LabelControl* TagLabel() const { return m_tagLabel; }
    TrendHost& Host() const { return m_host; }
    void FillMenu(QMenu& menu);
    void LoadControls();
    void Changed();

private:
    void BuildControls();
    QWidget* BuildSidePanel();
    void PlaceBands();
    void SetUpLabels();
    bool ReadYEntries();
    void OnScrollAction(int action);
    void SyncScrollBar();
    void UpdateCursorText();
    bool InPlot(const QPoint& point) const;
    void OpenTrendFile();
    void SaveTrendFile();
    void RememberFile(const QString& path);
    QString FileFilterTitle() const;
    QString Text(const char* symbol) const;
    QString MenuText(int TrendCommandIds::*command, const char* symbol) const;

    TrendHost& m_host;
    TrendPageModel m_model;
    std::array<QCheckBox*, kTrendChannelCount> m_checks{};
    std::array<QLabel*, kTrendChannelCount> m_keys{};
    QLineEdit* m_yLow = nullptr;
    QLineEdit* m_yHigh = nullptr;
    kv::ui::LabelControl* m_tagLabel = nullptr;
    kv::ui::LabelControl* m_productLabel = nullptr;
    kv::ui::HorizontalScale* m_scale = nullptr;
    QWidget* m_side = nullptr;
    QScrollBar* m_scrollBar = nullptr;
    QLabel* m_cursorText = nullptr;
    QRubberBand* m_band = nullptr;
    QPoint m_bandOrigin;
    QMenu* m_popup = nullptr;
    std::unique_ptr<kv::ui::RepaintThrottle> m_repaint;
    QImage m_image;
    bool m_syncing = false;         // set while the page moves the scroll bar itself
    bool m_readingEntries = false;  // set while the Y entries are read

    QString m_fileTitle;
    QString m_fileName;
    QString m_fileFolder;
    QString m_filePath;
};

}  // namespace kv::appkit
