/*
 * Collects timed samples into a fixed-length history and turns them into the curves, axes and
 * scroll state that the chart paints. AddSamples stamps each sample with the seconds since
 * m_startTick, stores it and appends points; UpdateOffset then works out the time offset and the
 * visible index ranges that Paint uses. With the historyChart option the points are instead
 * rebuilt from the history by DrawHistory. Changes of the drawn value range go through
 * SetValueRange, which derives the rounded left range and the right range from the wanted one.
 * Samples can be stored before Initialize, but the display state follows new ones only after it.
 */
#include "trend/TrendPageModel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <utility>

#include "kv/platform/Clock.h"
#include "kv/platform/Notifier.h"

namespace kv::appkit {

namespace {

constexpr float kMsToSeconds = 0.001f;
// A sample more than this far before the last one means the tick count restarted.
constexpr float kRestartSlack = 1.0f;
constexpr float kChartLeftMargin = 45.0f;
constexpr int kChartTopMargin = 50;
constexpr float kChartRightShare = 0.7f;
constexpr float kChartBottomShare = 0.9f;
constexpr float kLineStepShare = 0.25f;
constexpr float kMinYSpan = 0.1f;
constexpr float kEqualRangeStep = 0.01f;
constexpr float kZoomMinSpan = 0.0001f;
constexpr int kPenWidth = 2;
constexpr const char* kAllocFailed = "Error: Failed to allocate memory for the object.";

// Guards the unchecked array indexing in the methods that take a channel number from outside.
bool ValidChannel(int channel) {
    return channel >= 0 && channel < kTrendChannelCount;
}

}  // namespace

// The initialisers depend on the member order: the arrays need m_historyLength, and m_scrollLimit
// needs m_timeSpan and m_window, which are declared before it. With the defaults the limit is
// 10800 - 300 + 1 = 10501. The history has at least one slot even when the option is zero or
// negative. The options are read from m_setup because `setup` has been moved from.
TrendPageModel::TrendPageModel(TrendSetup setup, std::string caption)
    : m_setup(std::move(setup)),
      m_caption(std::move(caption)),
      m_historyLength(std::max(1, m_setup.options.historyLength)),
      m_time(static_cast<std::size_t>(m_historyLength)),
      m_age(static_cast<std::size_t>(m_historyLength)),
      m_startTick(kv::platform::GetTickCount()),
      m_yHigh(m_setup.options.rangeMax),
      m_yLow(m_setup.options.rangeMin),
      m_scrollLimit(m_timeSpan - static_cast<int>(m_window) + 1) {
    for (auto& values : m_values) {
        values.resize(static_cast<std::size_t>(m_historyLength));
    }
    // Calls the setup's resetRange when there is one, so that callback must already work while the
    // model is being constructed.
    ResetRangeFields();
}

// Left and top are fixed pixel margins, while right and bottom are shares of the client size. A
// client of 0, 0, 1000, 600 gives 45, 50, 700, 540.
TrendRect TrendPageModel::ChartRectFor(const TrendRect& c) {
    return {static_cast<int>(static_cast<float>(c.left) + kChartLeftMargin),
            c.top + kChartTopMargin,
            static_cast<int>(static_cast<float>(c.left) +
                             static_cast<float>(c.right - c.left) * kChartRightShare),
            static_cast<int>(static_cast<float>(c.top) +
                             static_cast<float>(c.bottom - c.top) * kChartBottomShare)};
}

// A setup without the callback has every channel available.
bool TrendPageModel::ChannelAvailable(int channel) const {
    return !m_setup.channelAvailable || m_setup.channelAvailable(channel);
}

// May run again on the same model, for instance after Destroy. The history, the points and a
// scroll position that is still in range survive; the channel states are set afresh each time.
void TrendPageModel::Initialize(const TrendRect& client) {
    const TrendRect rect = ChartRectFor(client);
    m_chart.SetPlotRect(rect.left, rect.top, rect.right, rect.bottom);
    m_chart.SetFlags(kPageChartFlags);
    const bool right = Options().rightAxis != RightAxisMode::Off;
    m_chart.EnableRightAxis(right);
    m_chart.SetAxisTitle(CTrendChart::kTimeAxis, Options().timeTitle);
    m_chart.SetAxisTitle(CTrendChart::kLeftAxis, Options().leftTitle);
    m_chart.SetAxisTitle(CTrendChart::kRightAxis, right ? Options().rightTitle : std::string{});
    SetTimeAxis();
    // A trend that starts at the device's range starts there once; later set-ups (the page
    // back on the sheet) keep the range the user chose.
    const bool levelStart = m_setup.resetRange && !m_setUpBefore;
    if (levelStart) {
        ResetRangeFields();
    }
    SetValueRange(m_wanted.min, m_wanted.max);
    // The span and the window may have changed since construction through CopyFrom, so the limit
    // is derived again before the position is checked against it. The initial position of -1 ends
    // up at the limit, the newest end.
    m_scrollLimit = m_timeSpan - static_cast<int>(m_window) + 1;
    if (m_scrollPos < 0 || m_scrollPos > m_scrollLimit) {
        m_scrollPos = m_scrollLimit;
    }
    UpdateOffset(false);
    // Keep-recording leaves the flag as it is; it does not turn recording on.
    if (!m_keepRecording) {
        m_recording = true;
    }
    // The callback, when set, takes precedence over the channel's own onAtStart. A channel that is
    // not available starts off either way.
    for (int ch = 0; ch < kTrendChannelCount; ++ch) {
        const bool onAtStart = m_setup.channelOnAtStart
                                   ? m_setup.channelOnAtStart(ch)
                                   : m_setup.channels[static_cast<std::size_t>(ch)].onAtStart;
        m_on[static_cast<std::size_t>(ch)] = onAtStart && ChannelAvailable(ch);
    }
    // Without resetRange the Y entries go back to the start range at each set-up; with it only at
    // the first one, in step with the range fields above.
    if (!m_setup.resetRange || levelStart) {
        const ValueRange start = StartRange();
        m_yLow = start.min;
        m_yHigh = start.max;
    }
    // Counts the present unit as applied already, so the next UpdateUnits leaves the axes alone
    // until the code really changes.
    if (Options().unitAppliedAtStart && UnitsApply()) {
        m_appliedUnitCode = CurrentUnitCode();
    }
    m_initialized = true;
    m_setUpBefore = true;
}

// The history, points and ranges stay, so another model can still take them over with CopyFrom.
void TrendPageModel::Destroy() {
    m_recording = false;
    m_initialized = false;
}

// The bound is the array length and not m_newest, so an index past the newest sample returns
// whatever that slot last held.
float TrendPageModel::HistoryTime(int index) const {
    return index >= 0 && index < m_historyLength ? m_time[static_cast<std::size_t>(index)] : 0.0f;
}

float TrendPageModel::HistoryValue(int channel, int index) const {
    if (!ValidChannel(channel) || index < 0 || index >= m_historyLength) {
        return 0.0f;
    }
    return m_values[static_cast<std::size_t>(channel)][static_cast<std::size_t>(index)];
}

std::span<const float> TrendPageModel::HistoryValues(int channel) const {
    if (!ValidChannel(channel)) {
        return {};
    }
    return m_values[static_cast<std::size_t>(channel)];
}

float TrendPageModel::HistoryAge(int index) const {
    return index >= 0 && index < m_historyLength ? m_age[static_cast<std::size_t>(index)] : 0.0f;
}

const std::vector<CFloatPT>& TrendPageModel::Points(int channel) const {
    // The method returns a reference, so a bad channel needs an empty vector that outlives the
    // call.
    static const std::vector<CFloatPT> kNone;
    return ValidChannel(channel) ? m_points[static_cast<std::size_t>(channel)] : kNone;
}

bool TrendPageModel::HasPoints() const {
    return std::any_of(m_points.begin(), m_points.end(),
                       [](const auto& points) { return !points.empty(); });
}

void TrendPageModel::ClearAllPoints() {
    for (auto& points : m_points) {
        // Swapping with a temporary releases the memory as well; clear() would keep the capacity.
        std::vector<CFloatPT>().swap(points);
    }
}

// Drops the oldest sample by moving the rest down one slot. With a length of 4, slots 1 to 3 move
// to 0 to 2 and m_newest becomes 2, so the increment in AddSamples lands on the freed slot 3.
void TrendPageModel::ShiftHistory() {
    auto shift = [](std::vector<float>& v) { std::move(v.begin() + 1, v.end(), v.begin()); };
    shift(m_time);
    shift(m_age);
    for (auto& values : m_values) {
        shift(values);
    }
    m_newest = m_historyLength - 2;
}

void TrendPageModel::AddSamples() {
    if (!m_recording && !Options().sampleWhileStopped) {
        return;
    }
    if (m_newest >= m_historyLength - 1) {
        ShiftHistory();
    }
    ++m_newest;
    // Unsigned subtraction gives the right elapsed time across one wrap of the tick: a start of
    // 0xFFFFFF00 and a present tick of 0x100 give 0x200, or 512 ms.
    const std::uint32_t elapsed = kv::platform::GetTickCount() - m_startTick;
    const float time = static_cast<float>(elapsed) * kMsToSeconds;
    const auto newest = static_cast<std::size_t>(m_newest);
    m_time[newest] = time;
    // Ages count back from the newest sample, so each new sample changes all the older ones.
    for (std::size_t i = 0; i < newest; ++i) {
        m_age[i] = time - m_time[i];
    }
    m_age[newest] = 0.0f;
    // After a last sample at 100 s, a time of 98.5 s counts as a restart and 99.5 s does not. The
    // kept points are moved by restartShift before the new time becomes the reference for the
    // offset.
    if (time < m_lastSampleTime - kRestartSlack) {
        for (auto& points : m_points) {
            for (CFloatPT& point : points) {
                point.x += Options().restartShift;
            }
        }
    }
    m_lastSampleTime = time;
    if (m_setup.sampleTitle) {
        m_chart.SetAxisTitle(CTrendChart::kLeftAxis, m_setup.sampleTitle());
    }
    AppendSamplePoints(time);
    // The sample is stored by now; only the display state waits for Initialize.
    if (!m_initialized) {
        return;
    }
    // The history chart is redrawn only while recording, so with sampleWhileStopped its curves
    // stand still although the history goes on.
    if (!Options().historyChart) {
        UpdateOffset(true);
    } else if (m_recording) {
        DrawHistory();
    }
}

// The history chart's curves: each drawn channel that is on gets the samples older than the
// newest, placed by their age before it. A value without a number is left out and the line
// breaks there.
void TrendPageModel::DrawHistory() {
    const int drawn = std::min(Options().drawnChannels, kTrendChannelCount);
    const auto older = static_cast<std::size_t>(std::max(m_newest, 0));
    try {
        for (int ch = 0; ch < kTrendChannelCount; ++ch) {
            const auto c = static_cast<std::size_t>(ch);
            std::vector<CFloatPT>& points = m_points[c];
            // Emptied before the checks, so that a channel switched off or no longer drawn loses
            // its old curve.
            points.clear();
            if (ch >= drawn || !m_on[c] || (m_setup.channelDrawn && !m_setup.channelDrawn(ch))) {
                continue;
            }
            points.reserve(older);
            // The mark is carried to the next drawable point. Values 5, NaN, NaN, 7 give a point 5
            // with gap 0 and a point 7 with gap 1.
            std::int32_t gap = 0;
            for (std::size_t j = 0; j < older; ++j) {
                const float value = m_values[c][j];
                if (!std::isfinite(value)) {
                    gap = 1;
                    continue;
                }
                // The negative age is the position on the time axis, which ends at 0: a sample 10
                // s older than the newest lies at -10.
                points.emplace_back(-m_age[j], value, gap);
                gap = 0;
            }
        }
    } catch (const std::bad_alloc&) {
        kv::platform::GetNotifier().MessageBox(kAllocFailed, m_caption, MB_OK | MB_ICONERROR);
        // With recording off the next AddSamples does not come back here, so the message is not
        // repeated with each sample.
        m_recording = false;
    }
}

// Reads each channel's value and appends its point, in the append order.
void TrendPageModel::AppendSamplePoints(float time) {
    const auto newest = static_cast<std::size_t>(m_newest);
    // Points are kept only while recording; the history chart draws from the history instead.
    const bool pointsWanted = !Options().historyChart && m_recording;
    // The order holds channel numbers counted from 1, so entry 1 is index 0, and numbers out of
    // range are skipped. A channel missing from the list is not read, and its history slot keeps
    // its old content.
    for (int number : Options().appendOrder) {
        if (!ValidChannel(number - 1)) {
            continue;
        }
        const auto c = static_cast<std::size_t>(number - 1);
        try {
            const auto& source = m_setup.channels[c].value;
            const float value = source ? source() : 0.0f;
            // Stored before the checks below, so the history also has the values that get no
            // point: those of channels that are off, those taken while stopped and those that are
            // not finite.
            m_values[c][newest] = value;
            // A value without a number (a conversion that cannot be made yet) has nothing to
            // draw: it gets no point rather than one the chart cannot place.
            if (!pointsWanted || (Options().sampleOnlyChannelsOn && !m_on[c]) ||
                !std::isfinite(value)) {
                continue;
            }
            m_points[c].emplace_back(time, value, 0);
        } catch (const std::bad_alloc&) {
            kv::platform::GetNotifier().MessageBox(kAllocFailed, m_caption, MB_OK | MB_ICONERROR);
            m_recording = false;
            return;
        }
    }
}

// Leaves the sample history alone. With the last sample time at 0, the next sample cannot pass for
// a tick restart, as elapsed time is not negative.
void TrendPageModel::ClearDisplayState() {
    ClearAllPoints();
    m_chartCaption.clear();
    m_lastSampleTime = 0.0f;
    m_visible.fill(VisibleRange{});
}

// An index of -1 makes the history count as empty without wiping its arrays. The start tick stays,
// so new samples continue on the same time scale instead of starting at 0.
void TrendPageModel::Refresh() {
    m_newest = -1;
    m_recording = true;
    ClearDisplayState();
    if (Options().refreshResetsY) {
        m_yHigh = Options().rangeMax;
        m_yLow = Options().rangeMin;
    }
}

bool TrendPageModel::ChannelOn(int channel) const {
    return ValidChannel(channel) && m_on[static_cast<std::size_t>(channel)];
}

void TrendPageModel::SetChannelOn(int channel, bool on) {
    if (ValidChannel(channel)) {
        m_on[static_cast<std::size_t>(channel)] = on;
    }
}

// NiceScale is called for its grid and label steps. The exact ends are then set again, so the axis
// spans the whole window, -300 to 0 by default, whatever ends the nice scale chose.
void TrendPageModel::SetTimeAxis() {
    const float window = Options().historyChart ? Options().historyWindow : m_window;
    m_chart.NiceScale(CTrendChart::kTimeAxis, -window, 0.0f);
    const AxisRange nice = m_chart.GetAxisRange(CTrendChart::kTimeAxis);
    m_chart.SetAxisRange(CTrendChart::kTimeAxis, -window, 0.0f, nice.gridStep, nice.labelStep);
}

// Asks the callback on each call, so a range that changes in the device is picked up at the next
// reset.
ValueRange TrendPageModel::StartRange() const {
    if (m_setup.resetRange) {
        const auto range = m_setup.resetRange();
        return {range[0], range[1]};
    }
    return {Options().rangeMin, Options().rangeMax};
}

// Sets the range fields that SetValueRange starts from; the callers apply them to the axes
// afterwards. In Carried mode the left fields take the nice ends, so that the ratio to the fixed
// right range is based on what is drawn.
void TrendPageModel::ResetRangeFields() {
    m_wanted = m_right = m_rounded = StartRange();
    if (Options().rightAxis == RightAxisMode::Carried) {
        m_chart.NiceScale(CTrendChart::kLeftAxis, m_wanted.min, m_wanted.max);
        const AxisRange nice = m_chart.GetAxisRange(CTrendChart::kLeftAxis);
        m_wanted = m_rounded = {nice.min, nice.max};
        m_right = {Options().rightFixed[0], Options().rightFixed[1]};
    }
}

// Takes the wanted left range, draws its nice-rounded form and derives the right range by the axis
// mode. An empty or reversed range is replaced first: from topLow upwards it becomes topLow to
// rangeMax, below that the low end is kept and 0.01 added, so 5 to 5 becomes 5 to 5.01.
void TrendPageModel::SetValueRange(float low, float high) {
    if (high <= low) {
        if (low >= Options().topLow) {
            low = Options().topLow;
            high = Options().rangeMax;
        } else {
            high = low + kEqualRangeStep;
        }
    }
    const float roundedSpan = m_rounded.max - m_rounded.min;
    // Right units per left unit. It must be taken before m_rounded is overwritten below, and a
    // zero left span falls back to 1.
    const float ratio = roundedSpan != 0.0f ? (m_right.max - m_right.min) / roundedSpan : 1.0f;
    const ValueRange oldLeft = m_rounded;
    m_wanted = {low, high};
    m_chart.NiceScale(CTrendChart::kLeftAxis, low, high);
    const AxisRange left = m_chart.GetAxisRange(CTrendChart::kLeftAxis);
    m_chart.SetAxisRange(CTrendChart::kLeftAxis, left.min, left.max, left.gridStep, left.labelStep);
    m_rounded = {left.min, left.max};
    switch (Options().rightAxis) {
        case RightAxisMode::Off:
            return;
        case RightAxisMode::Ratio:
            // Scales both ends about zero. A left range of 0 to 100 with a right range of 0 to 50
            // gives a ratio of 0.5, so a new left range of 20 to 60 reads 10 to 30.
            m_right = {left.min * ratio, left.max * ratio};
            break;
        case RightAxisMode::Fixed:
            m_right = {Options().rightFixed[0], Options().rightFixed[1]};
            break;
        case RightAxisMode::Carried:
            // Keeps each right value at the left value it stood beside, offset included. Old left
            // 0 to 10 and right 100 to 200 give a ratio of 10, so a new left range of 2 to 6 reads
            // 120 to 160. Both ends are computed from the old m_right.min before the assignment.
            m_right = {m_right.min + ratio * (left.min - oldLeft.min),
                       m_right.min + ratio * (left.max - oldLeft.min)};
            break;
        case RightAxisMode::Mapped:
            // Without the callback the right range stays as it was.
            if (m_setup.rightRangeFor) {
                const auto mapped = m_setup.rightRangeFor(left.min, left.max);
                m_right = {mapped[0], mapped[1]};
            }
            break;
    }
    m_chart.SetAxisRange(CTrendChart::kRightAxis, m_right.min, m_right.max, left.gridStep,
                         left.labelStep);
    m_chart.ScaleRightAxis();
}

void TrendPageModel::NiceRightAxis(float low, float high) {
    // A range that is not a pair of numbers (a device's unset limits) leaves the axis as it is.
    if (!std::isfinite(low) || !std::isfinite(high)) {
        return;
    }
    m_chart.NiceScale(CTrendChart::kRightAxis, low, high);
}

void TrendPageModel::RescaleRightAxis() {
    const AxisRange right = m_chart.GetAxisRange(CTrendChart::kRightAxis);
    m_chart.NiceScale(CTrendChart::kRightAxis, right.min, right.max);
}

void TrendPageModel::ShowRightAxis(bool on) {
    m_chart.EnableRightAxis(on);
}

// Changes the entries only; the drawn range moves when SetValueRange is called.
void TrendPageModel::SetYValues(float low, float high) {
    m_yLow = low;
    m_yHigh = high;
}

// The value just entered wins: if it is too close to Y Low, or below it, Y Low gives way. With Y
// Low at 5, an entry of 3 gives 2.9 to 3. A value outside the entry limits is replaced before that
// comparison.
void TrendPageModel::CommitYHigh(float value) {
    m_yHigh = value;
    if (m_yHigh > Options().entryMax || m_yHigh < Options().entryMin) {
        m_yHigh = m_setup.resetRange ? StartRange().max : Options().highFallback;
    }
    if (m_yHigh - m_yLow < kMinYSpan) {
        m_yLow = m_yHigh - kMinYSpan;
    }
    SetValueRange(m_yLow, m_yHigh);
}

// The mirror of CommitYHigh: here Y High gives way. With Y High at 5, an entry of 8 gives 8 to
// 8.1.
void TrendPageModel::CommitYLow(float value) {
    m_yLow = value;
    if (m_yLow < Options().entryMin || m_yLow > Options().entryMax) {
        m_yLow = m_setup.resetRange ? StartRange().min : Options().lowFallback;
    }
    if (m_yHigh - m_yLow < kMinYSpan) {
        m_yHigh = m_yLow + kMinYSpan;
    }
    SetValueRange(m_yLow, m_yHigh);
}

bool TrendPageModel::ZoomToRows(int top, int bottom) {
    if (top == bottom) {
        return false;
    }
    // Pixel rows grow downwards, so the smaller row has the higher value; min and max make the
    // drag direction irrelevant.
    float high = m_chart.PixelToValue(std::min(top, bottom));
    float low = m_chart.PixelToValue(std::max(top, bottom));
    // The history chart widens a thin band about its middle instead of refusing it: 2.00 to 2.04
    // becomes 1.97 to 2.07.
    if (Options().historyChart && high - low < kMinYSpan) {
        low = (low + high) / 2.0f - kMinYSpan / 2.0f;
        high = low + kMinYSpan;
    }
    if (std::fabs(high - low) <= kZoomMinSpan) {
        return false;
    }
    SetValueRange(low, high);
    // The entries take the selected band itself, while the axis shows the rounded ends from
    // SetValueRange.
    m_yLow = low;
    m_yHigh = high;
    return true;
}

void TrendPageModel::ResetRanges(bool resetEdits) {
    if (resetEdits) {
        const ValueRange start = StartRange();
        m_yHigh = start.max;
        m_yLow = start.min;
    }
    // Has to come before SetValueRange, which takes its ratio from the rounded and right fields.
    ResetRangeFields();
    SetValueRange(m_rounded.min, m_rounded.max);
    // With 0 as the applied code, UpdateUnits sees any other code as a change and sets the unit's
    // title and right range again.
    m_appliedUnitCode = 0;
    UpdateUnits();
}

// Stores the callback's answer in m_unitCode, which callers then read directly. Without a callback
// the code from SetPressureUnits stands.
int TrendPageModel::CurrentUnitCode() {
    if (m_setup.pressureUnits) {
        m_unitCode = m_setup.pressureUnits();
    }
    return m_unitCode;
}

bool TrendPageModel::UnitsApply() const {
    return !m_setup.unitsApply || m_setup.unitsApply();
}

// With a range of 0 to 100 and a top of 10, each left unit is worth 0.1, so a rounded left range
// of 20 to 60 reads 2 to 6 on the right.
ValueRange TrendPageModel::UnitRightRange(float top) const {
    const float span = Options().rangeMax - Options().rangeMin;
    const float perValue = span != 0.0f ? top / span : 1.0f;
    // A zoomed left range reads its own rows, not the whole unit range.
    return {m_rounded.min * perValue, m_rounded.max * perValue};
}

void TrendPageModel::UpdateUnits() {
    if (!m_initialized || CurrentUnitCode() == m_appliedUnitCode || !UnitsApply()) {
        return;
    }
    m_appliedUnitCode = m_unitCode;
    m_yHigh = Options().rangeMax;
    m_yLow = Options().rangeMin;
    if (m_setup.rightAxisForUnit) {
        const UnitAxis axis = m_setup.rightAxisForUnit(m_unitCode);
        m_chart.SetAxisTitle(CTrendChart::kRightAxis, axis.title);
        m_chart.NiceScale(CTrendChart::kRightAxis, 0.0f, axis.top);
        // Set before SetValueRange below, because the Ratio and Carried modes derive their ratio
        // from this pair of ranges.
        m_right = UnitRightRange(axis.top);
    } else {
        m_right = {Options().rangeMin, Options().rangeMax};
    }
    SetValueRange(m_wanted.min, m_wanted.max);
}

void TrendPageModel::ChangeRightAxisUnit() {
    CurrentUnitCode();
    if (m_setup.rightAxisForUnit) {
        const UnitAxis axis = m_setup.rightAxisForUnit(m_unitCode);
        m_chart.SetAxisTitle(CTrendChart::kRightAxis, axis.title);
        m_right = UnitRightRange(axis.top);
        SetValueRange(m_wanted.min, m_wanted.max);
    }
    // Recorded even without a rightAxisForUnit callback, so a later UpdateUnits does not treat the
    // same unit as new.
    m_appliedUnitCode = m_unitCode;
}

// A quarter of the window: 75 s for the default 300 s.
int TrendPageModel::LineStep() const {
    return static_cast<int>(m_window * kLineStepShare);
}

// Positions are in seconds, from 0 at the oldest end to m_scrollLimit at the newest. From 10501,
// one PageLeft goes to 10201 and shows the trend as it ended 300 s before the last sample.
void TrendPageModel::Scroll(TrendScroll action, int trackPosition) {
    const int page = static_cast<int>(m_window);
    int pos = m_scrollPos;
    switch (action) {
        case TrendScroll::LineLeft:
            pos -= LineStep();
            break;
        case TrendScroll::LineRight:
            pos += LineStep();
            break;
        case TrendScroll::PageLeft:
            pos -= page;
            break;
        case TrendScroll::PageRight:
            pos += page;
            break;
        case TrendScroll::Thumb:
            pos = trackPosition;
            break;
        case TrendScroll::Home:
            pos = 0;
            break;
        case TrendScroll::End:
            pos = m_scrollLimit;
            break;
    }
    // std::clamp needs a limit of at least 0, so m_timeSpan must not be shorter than the window by
    // more than a second.
    m_scrollPos = std::clamp(pos, 0, m_scrollLimit);
    UpdateOffset(false);
}

// Derives the limit from the present span and window, jumps to the newest end and brings the Y
// entries back in line with the wanted range.
void TrendPageModel::ResetScrollRange() {
    m_scrollLimit = m_timeSpan - static_cast<int>(m_window) + 1;
    m_scrollPos = m_scrollLimit;
    UpdateOffset(true);
    m_yLow = m_wanted.min;
    m_yHigh = m_wanted.max;
}

// Adding m_timeOffset to a point's time gives its place on the axis. With the last sample at 500 s
// and the scroll at the newest end the offset is -500, so that sample lies at 0 and one from 200 s
// at -300. Scrolled back by 300 s the offset is -200, and the 200 s point lies at the right edge.
void TrendPageModel::UpdateOffset(bool trim) {
    const int pos = m_scrollPos < 0 ? m_scrollLimit : m_scrollPos;
    m_timeOffset = static_cast<float>(m_scrollLimit - pos) - m_lastSampleTime;
    // The age at the left edge when scrolled fully back, 10801 s by default, so trimming does not
    // remove a point that scrolling can still reach.
    const float oldest = static_cast<float>(m_scrollLimit) + m_window;
    for (std::size_t ch = 0; ch < m_points.size(); ++ch) {
        auto& points = m_points[ch];
        if (trim) {
            // Only a leading run is dropped: the search stops at the first point young enough,
            // which relies on the points being in time order.
            const auto keep = std::find_if(points.begin(), points.end(), [&](const CFloatPT& p) {
                return m_lastSampleTime - p.x <= oldest;
            });
            points.erase(points.begin(), keep);
        }
        VisibleRange range;
        // Points shown at -400, -200, -50 and 30 in a 300 s window give first 1 and last 2. When
        // no point lies beyond the right edge, last stays -1, which stands for the last point.
        for (std::size_t i = 0; i < points.size(); ++i) {
            const float shown = points[i].x + m_timeOffset;
            if (range.first < 0 && shown >= -m_window) {
                range.first = static_cast<int>(i);
            }
            if (shown > 0.0f) {
                range.last = static_cast<int>(i) - 1;
                break;
            }
        }
        m_visible[ch] = range;
    }
}

VisibleRange TrendPageModel::Visible(int channel) const {
    return ValidChannel(channel) ? m_visible[static_cast<std::size_t>(channel)] : VisibleRange{};
}

std::string TrendPageModel::AgeText(const std::function<int(const std::string&)>& measure,
                                    int width) const {
    // The age is in seconds, so 3725 gives 1 hour, 2 minutes and 5 seconds. Without a `measure`
    // function the long form is used whatever the width.
    const int age = m_scrollLimit - (m_scrollPos < 0 ? m_scrollLimit : m_scrollPos);
    const int hours = age / 3600;
    const int minutes = (age / 60) % 60;
    const int seconds = age % 60;
    char text[160];
    std::snprintf(text, sizeof text, hours < 2 ? "( Age:  %d hour, " : "( Age:  %d hours, ", hours);
    std::string longForm = text;
    std::snprintf(text, sizeof text, minutes < 2 ? "%d minute and " : "%d minutes and ", minutes);
    longForm += text;
    std::snprintf(text, sizeof text, seconds < 2 ? "%d second ) ->|" : "%d seconds ) ->|", seconds);
    longForm += text;
    if (!measure || measure(longForm) <= width) {
        return longForm;
    }
    std::snprintf(text, sizeof text, "(Age: %dh, %dm, %ds)->|", hours, minutes, seconds);
    return text;
}

// The mapped values replace the stored ones, so a second call works on the result of the first.
// Values that are not finite afterwards stay in the history but get no point. `map` must hold a
// function if there are samples.
void TrendPageModel::RemapChannel(int channel, const std::function<float(float)>& map) {
    if (!ValidChannel(channel)) {
        return;
    }
    const auto c = static_cast<std::size_t>(channel);
    std::vector<CFloatPT>().swap(m_points[c]);
    // The old indices refer to the discarded points; UpdateOffset computes new ones below once the
    // page is initialized.
    m_visible[c] = VisibleRange{};
    for (int i = 0; i <= m_newest; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        float& value = m_values[c][slot];
        value = map(value);
        if (std::isfinite(value)) {
            m_points[c].emplace_back(m_time[slot], value, 0);
        }
    }
    if (m_initialized) {
        UpdateOffset(false);
    }
}

// `source` must be another model, since its points are moved out and then cleared. Both need the
// same history length: the arrays are copied whole, but m_historyLength is not.
void TrendPageModel::CopyFrom(TrendPageModel& source) {
    if (source.m_newest < 0 && !source.HasPoints()) {
        // A page that never took a sample has nothing to hand over; taking its states would
        // stop a page that records (a detached window opened before the Trend tab was).
        m_newest = -1;
        m_startTick = kv::platform::GetTickCount();
        return;
    }
    if (source.m_newest < 0) {
        m_newest = -1;
        m_startTick = kv::platform::GetTickCount();
    } else {
        m_newest = source.m_newest;
        m_time = source.m_time;
        m_age = source.m_age;
        m_values = source.m_values;
        // The start tick goes with the sample times, so the next sample here continues their time
        // scale.
        m_startTick = source.m_startTick;
    }
    // The points move whether or not live samples exist: a loaded history has points but no
    // samples, and it must follow the page too.
    for (std::size_t ch = 0; ch < m_points.size(); ++ch) {
        m_points[ch] = std::move(source.m_points[ch]);
        source.m_points[ch].clear();
    }
    m_recording = source.m_recording;
    if (Options().copyFileState) {
        m_loaded = source.m_loaded;
        // The scroll limit is not taken along; Initialize and ResetScrollRange derive it from this
        // span and the window.
        m_timeSpan = source.m_timeSpan;
    }
    m_on = source.m_on;
    m_visible = source.m_visible;
    m_timeOffset = source.m_timeOffset;
    m_chartCaption = source.m_chartCaption;
    m_scrollPos = source.m_scrollPos;
    m_window = source.m_window;
    m_lastSampleTime = source.m_lastSampleTime;
    // Makes the next UpdateUnits apply the unit to this model's own chart, unless the code is 0.
    m_appliedUnitCode = 0;
    if (Options().copyRanges) {
        m_wanted = source.m_wanted;
        m_rounded = source.m_rounded;
        m_right = source.m_right;
        m_yLow = source.m_yLow;
        m_yHigh = source.m_yHigh;
        // Before Initialize only the fields are taken over, as the chart's axes are set up there.
        if (m_initialized) {
            SetValueRange(m_wanted.min, m_wanted.max);
        }
    } else if (Options().resetRangesOnCopy) {
        ResetRangeFields();
    }
}

void TrendPageModel::Paint(TrendPainter& dc) const {
    // The grid goes first so that the curves lie on top of it.
    m_chart.DrawGrid(dc);
    const int drawn = std::min(Options().drawnChannels, kTrendChannelCount);
    for (int ch = 0; ch < drawn; ++ch) {
        const auto c = static_cast<std::size_t>(ch);
        if (!m_on[c] || m_points[c].empty() ||
            (m_setup.channelDrawn && !m_setup.channelDrawn(ch))) {
            continue;
        }
        const TrendChannel& channel = m_setup.channels[c];
        // A right-axis channel is drawn against the left axis while the right one is disabled.
        const int axis = channel.onRightAxis && m_chart.RightAxisEnabled()
                             ? CTrendChart::kRightAxis
                             : CTrendChart::kLeftAxis;
        dc.SetPen(channel.penColor, kPenWidth);
        if (Options().historyChart) {
            // The points are placed by their age already (the plot clips older ones).
            m_chart.DrawSeries(dc, m_points[c], 0, -1, 0.0f, m_chartCaption, false, axis);
            continue;
        }
        m_chart.DrawSeries(dc, m_points[c], m_visible[c].first, m_visible[c].last, m_timeOffset,
                           m_chartCaption, false, axis);
    }
}

}  // namespace kv::appkit
