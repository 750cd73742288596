/*
 * Draws line curves on a QChart and translates between the view window callers use and the axis
 * ranges Qt keeps. The constructor builds chart, axes and series once; later calls change their
 * data, colours and ranges in place. SetWindow raises m_settingWindow around its own range
 * changes, so that OnAxisRangeChanged reports those that came from elsewhere, such as a
 * rubber-band zoom. The right axis is created on first need and takes one curve over from the left
 * axis.
 */
#include "diagnostics/DiagGraphWidget.h"

#include <QChart>
#include <QLineSeries>
#include <QValueAxis>

#include <algorithm>

namespace kv::appkit {

namespace {

QColor ToQColor(GraphColour colour) { return {colour.red, colour.green, colour.blue}; }

}  // namespace

DiagGraphWidget::DiagGraphWidget(QWidget* parent) : QChartView(parent) {
    setObjectName("diagGraph");
    auto* chart = new QChart();
    chart->legend()->hide();
    chart->setBackgroundBrush(QColor(255, 255, 255));
    chart->setPlotAreaBackgroundBrush(QColor(255, 255, 255));
    chart->setPlotAreaBackgroundVisible(true);
    chart->setMargins(QMargins(4, 4, 4, 4));
    m_xAxis = new QValueAxis(chart);
    m_yAxis = new QValueAxis(chart);
    for (QValueAxis* axis : {m_xAxis, m_yAxis}) {
        axis->setGridLineColor(QColor(192, 192, 192));
        axis->setLabelFormat("%g");
    }
    chart->addAxis(m_xAxis, Qt::AlignBottom);
    chart->addAxis(m_yAxis, Qt::AlignLeft);
    // A series can attach only to an axis of its own chart, hence addAxis, then addSeries, then
    // attachAxis. The loop takes each pointer by reference to fill the array itself.
    for (QLineSeries*& series : m_series) {
        series = new QLineSeries(chart);
        chart->addSeries(series);
        series->attachAxis(m_xAxis);
        series->attachAxis(m_yAxis);
    }
    // The view made a chart of its own; setChart gives up ownership of it, so it goes here.
    QChart* const made = this->chart();
    setChart(chart);
    delete made;
    setRenderHint(QPainter::Antialiasing);
    setRubberBand(QChartView::RectangleRubberBand);
    setFixedSize(kWidth, kHeight);
    // Connected last, so that nothing done during construction is emitted as a window change.
    connect(m_xAxis, &QValueAxis::rangeChanged, this, &DiagGraphWidget::OnAxisRangeChanged);
    connect(m_yAxis, &QValueAxis::rangeChanged, this, &DiagGraphWidget::OnAxisRangeChanged);
}

void DiagGraphWidget::SetScale(const GraphWindow& full) { SetWindow(full); }

// A window from 10 down to 0 becomes the range 0 to 10 with the axis reversed, and Window() turns
// it back into 10 and 0. setRange signals before it returns, so the flag must stay up until both
// axes are set.
void DiagGraphWidget::SetWindow(const GraphWindow& visible) {
    m_settingWindow = true;
    // A value axis keeps its minimum first: a backwards window is a reversed axis.
    const bool backwards = visible.xLow > visible.xHigh;
    m_xAxis->setReverse(backwards);
    m_xAxis->setRange(std::min(visible.xLow, visible.xHigh), std::max(visible.xLow, visible.xHigh));
    m_yAxis->setRange(visible.yLow, visible.yHigh);
    m_settingWindow = false;
}

GraphWindow DiagGraphWidget::Window() const {
    const auto low = static_cast<float>(m_xAxis->min());
    const auto high = static_cast<float>(m_xAxis->max());
    const bool backwards = m_xAxis->isReverse();
    return {backwards ? high : low, backwards ? low : high, static_cast<float>(m_yAxis->min()),
            static_cast<float>(m_yAxis->max())};
}

void DiagGraphWidget::SetCurve(int curve, std::span<const float> x, std::span<const float> y) {
    // Unequal lengths are cut to the shorter one: 5 x values with 3 y values give 3 points.
    const std::size_t count = std::min(x.size(), y.size());
    QList<QPointF> points;
    points.reserve(static_cast<qsizetype>(count));
    for (std::size_t i = 0; i < count; ++i) {
        points.append(QPointF(x[i], y[i]));
    }
    // Replaces the whole curve at once; empty input clears it. at() throws for a curve outside the
    // array, negative numbers included, as the cast makes them huge.
    m_series.at(static_cast<std::size_t>(curve))->replace(points);
}

void DiagGraphWidget::SetCurveColour(int curve, GraphColour colour) {
    m_series.at(static_cast<std::size_t>(curve))->setColor(ToQColor(colour));
}

void DiagGraphWidget::SetPointMarkers(int curve, bool shown) {
    m_series.at(static_cast<std::size_t>(curve))->setPointsVisible(shown);
}

void DiagGraphWidget::SetAxisTitles(const std::string& x, const std::string& y) {
    m_xAxis->setTitleText(QString::fromStdString(x));
    m_yAxis->setTitleText(QString::fromStdString(y));
}

void DiagGraphWidget::Redraw() { viewport()->update(); }

void DiagGraphWidget::SetBackgroundColour(GraphColour colour) {
    chart()->setPlotAreaBackgroundBrush(ToQColor(colour));
}

void DiagGraphWidget::SetGridColour(GraphColour colour) {
    for (QValueAxis* axis : {m_xAxis, m_yAxis}) {
        axis->setGridLineColor(ToQColor(colour));
    }
}

// Both right-axis setters come through here, so a title alone also creates the axis.
QValueAxis* DiagGraphWidget::EnsureRightAxis() {
    if (m_rightAxis == nullptr) {
        m_rightAxis = new QValueAxis(chart());
        m_rightAxis->setLabelFormat("%g");
        // The left axis's grid serves both scales.
        m_rightAxis->setGridLineVisible(false);
        chart()->addAxis(m_rightAxis, Qt::AlignRight);
        QLineSeries* curve = m_series.at(static_cast<std::size_t>(kRightAxisCurve));
        // Without the detach the curve would stay bound to two vertical scales.
        curve->detachAxis(m_yAxis);
        curve->attachAxis(m_rightAxis);
    }
    return m_rightAxis;
}

void DiagGraphWidget::SetRightAxis(float low, float high) {
    m_settingWindow = true;
    EnsureRightAxis()->setRange(low, high);
    m_settingWindow = false;
}

void DiagGraphWidget::SetRightAxisTitle(const std::string& title) {
    EnsureRightAxis()->setTitleText(QString::fromStdString(title));
}

int DiagGraphWidget::CurvePointCount(int curve) const {
    return static_cast<int>(m_series.at(static_cast<std::size_t>(curve))->count());
}

// Runs once per changed axis, so a zoom that alters both x and y can emit twice.
void DiagGraphWidget::OnAxisRangeChanged() {
    if (!m_settingWindow) {
        emit WindowChanged(Window());
    }
}

}  // namespace kv::appkit
