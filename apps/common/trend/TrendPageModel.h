#pragma once
// The trend page without its window: the sample history, the five channels' points, recording,
// the visible time window and scrolling, the value ranges with the Y Low / Y High entries, and the
// chart it paints through. The window (CTrendPage) turns input into calls and paints Paint()'s
// output; trend files (TrendFile) load into and save from it. Sample times come from the
// platform's wrapping 32-bit millisecond tick, so tests drive it with a fake clock. UI thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "trend/CFloatPT.h"
#include "trend/CTrendChart.h"
#include "trend/TrendSetup.h"

namespace kv::appkit {

struct ValueRange {
    float min = 0.0f;
    float max = 0.0f;
    friend bool operator==(const ValueRange&, const ValueRange&) = default;
};

// The visible index range of a channel; -1 before it is computed (last: the last point).
struct VisibleRange {
    int first = -1;
    int last = -1;
    friend bool operator==(const VisibleRange&, const VisibleRange&) = default;
};

enum class TrendScroll { LineLeft, LineRight, PageLeft, PageRight, Thumb, Home, End };

class TrendPageModel {
public:
    static constexpr float kTimeWindow = 300.0f;
    static constexpr int kTimeSpan = 10800;
    static constexpr std::int32_t kPageChartFlags = 18;
    static constexpr int kBandHeight = 25;  // scroll bar and cursor text bands above the chart

    // `caption` titles the message boxes (the application's name).
    TrendPageModel(TrendSetup setup, std::string caption);

    const TrendSetup& Setup() const { return m_setup; }
    const TrendOptions& Options() const { return m_setup.options; }
    const std::string& MessageCaption() const { return m_caption; }
    const CTrendChart& Chart() const { return m_chart; }

    // The chart rectangle of a page whose client area is `client`.
    static TrendRect ChartRectFor(const TrendRect& client);
    // What the page's dialog creation does: chart and scroll set-up, recording on (unless
    // keep-recording), channels and Y values to their start states. Marks the page initialized.
    void Initialize(const TrendRect& client);
    // The dialog goes away: recording off, not initialized.
    void Destroy();
    bool IsInitialized() const { return m_initialized; }
    void SetInitialized(bool initialized) { m_initialized = initialized; }

    // One sample per channel from the channel sources (nothing unless recording or
    // TrendOptions::sampleWhileStopped).
    void AddSamples();
    int NewestIndex() const { return m_newest; }
    float HistoryTime(int index) const;
    float HistoryValue(int channel, int index) const;
    float HistoryAge(int index) const;
    // The whole history arrays (entries past NewestIndex() are stale); none for a bad channel.
    std::span<const float> HistoryValues(int channel) const;
    std::span<const float> HistoryAges() const { return m_age; }
    const std::vector<CFloatPT>& Points(int channel) const;
    bool HasPoints() const;
    void ClearAllPoints();
    std::uint32_t StartTick() const { return m_startTick; }
    float LastSampleTime() const { return m_lastSampleTime; }
    const std::string& ChartCaption() const { return m_chartCaption; }
    int TimeSpan() const { return m_timeSpan; }

    bool IsRecording() const { return m_recording; }
    void SetRecording(bool on) { m_recording = on; }
    bool KeepRecording() const { return m_keepRecording; }
    void SetKeepRecording(bool keep) { m_keepRecording = keep; }
    void Stop() { m_recording = false; }
    void Refresh();

    bool ChannelOn(int channel) const;
    // False for a channel whose sensor the device lacks (TrendSetup::channelAvailable).
    bool ChannelAvailable(int channel) const;
    void SetChannelOn(int channel, bool on);

    // Value axes.
    void SetTimeAxis();
    void SetValueRange(float low, float high);
    float YLow() const { return m_yLow; }
    float YHigh() const { return m_yHigh; }
    void SetYValues(float low, float high);
    // The entry of Y High or Y Low after the field lost focus, with its corrections.
    void CommitYHigh(float value);
    void CommitYLow(float value);
    // A rubber band over the chart from row `top` to row `bottom`; false when it changed nothing.
    bool ZoomToRows(int top, int bottom);
    // Right click in the plot (edits too) or double click (axes only).
    void ResetRanges(bool resetEdits);
    // The right axis's labels on the chart's nice scale of low..high, or of its own current
    // ends (the ranges a Y change takes the right axis from stay as they are); its labels shown
    // or not. A low or high that is not a finite number leaves the axis as it is.
    void NiceRightAxis(float low, float high);
    void RescaleRightAxis();
    void ShowRightAxis(bool on);
    ValueRange WantedRange() const { return m_wanted; }
    ValueRange RightRange() const { return m_right; }
    ValueRange RoundedRange() const { return m_rounded; }

    // Pressure-unit code from the Configure page; UpdateUnits re-applies the axes after a change.
    void SetPressureUnits(int code) { m_unitCode = code; }
    int PressureUnits() const { return m_unitCode; }
    void UpdateUnits();
    // The pressure unit changed under a drawn trend: the right axis takes the new unit's title
    // and reads the drawn left range in it; the value range and the Y entries stay.
    void ChangeRightAxisUnit();

    // Scrolling (Win32 semantics: the limit is max - page + 1).
    int ScrollLimit() const { return m_scrollLimit; }
    int ScrollPosition() const { return m_scrollPos; }
    int LineStep() const;
    void Scroll(TrendScroll action, int trackPosition = 0);
    void ResetScrollRange();
    float TimeOffset() const { return m_timeOffset; }
    VisibleRange Visible(int channel) const;
    // The age of the shown end: the long form when `measure` says it fits in `width` pixels,
    // else the short form.
    std::string AgeText(const std::function<int(const std::string&)>& measure, int width) const;

    // Trend file state.
    bool Loaded() const { return m_loaded; }
    bool LoadCancelled() const { return m_loadCancelled; }
    bool QuestionOpen() const { return m_questionOpen; }

    // Empties `channel` and rebuilds its points from the sample history, each kept value put
    // through `map` and stored back (older points than the history are gone).
    void RemapChannel(int channel, const std::function<float(float)>& map);
    void SetAxisTitle(int axis, const std::string& title) { m_chart.SetAxisTitle(axis, title); }

    // Takes over the trend state of `source`; its points move here and it is left without any.
    void CopyFrom(TrendPageModel& source);

    void Paint(TrendPainter& dc) const;

private:
    friend class TrendFile;

    void ClearDisplayState();
    ValueRange StartRange() const;
    void ResetRangeFields();
    int CurrentUnitCode();
    bool UnitsApply() const;
    // The right range that reads the rounded left range in a unit whose top (axis.top) is drawn
    // at rangeMax.
    ValueRange UnitRightRange(float top) const;
    void UpdateOffset(bool trim);
    void ShiftHistory();
    void AppendSamplePoints(float time);
    void DrawHistory();

    TrendSetup m_setup;
    std::string m_caption;
    CTrendChart m_chart;

    int m_historyLength;
    std::vector<float> m_time;
    std::array<std::vector<float>, kTrendChannelCount> m_values;
    std::vector<float> m_age;
    int m_newest = -1;
    std::uint32_t m_startTick;
    std::array<std::vector<CFloatPT>, kTrendChannelCount> m_points;
    std::array<VisibleRange, kTrendChannelCount> m_visible;
    std::array<bool, kTrendChannelCount> m_on{};

    float m_lastSampleTime = 0.0f;
    float m_timeOffset = 0.0f;
    std::string m_chartCaption;
    float m_yHigh;
    float m_yLow;
    ValueRange m_wanted;
    ValueRange m_right;
    ValueRange m_rounded;
    float m_window = kTimeWindow;
    int m_timeSpan = kTimeSpan;
    int m_scrollLimit;
    int m_scrollPos = -1;

    bool m_recording = false;
    bool m_initialized = false;
    bool m_setUpBefore = false;  // a later set-up keeps the ranges (TrendSetup::resetRange)
    bool m_keepRecording = false;
    bool m_loaded = false;
    bool m_loadCancelled = false;
    bool m_questionOpen = false;
    int m_unitCode = 0;
    int m_appliedUnitCode = 0;
};

}  // namespace kv::appkit
