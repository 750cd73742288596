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
    connect(m_xAxis, &QValueAxis::rangeChanged, this, &DiagGraphWidget::OnAxisRangeChanged);
    connect(m_yAxis, &QValueAxis::rangeChanged, this, &DiagGraphWidget::OnAxisRangeChanged);
}

void DiagGraphWidget::SetScale(const GraphWindow& full) { SetWindow(full); }

void DiagGraphWidget::SetWindow(const GraphWindow& visible) {
    m_settingWindow = true;
    m_xAxis->setRange(visible.xLow, visible.xHigh);
    m_yAxis->setRange(visible.yLow, visible.yHigh);
    m_settingWindow = false;
}

GraphWindow DiagGraphWidget::Window() const {
    return {static_cast<float>(m_xAxis->min()), static_cast<float>(m_xAxis->max()),
            static_cast<float>(m_yAxis->min()), static_cast<float>(m_yAxis->max())};
}

void DiagGraphWidget::SetCurve(int curve, std::span<const float> x, std::span<const float> y) {
    const std::size_t count = std::min(x.size(), y.size());
    QList<QPointF> points;
    points.reserve(static_cast<qsizetype>(count));
    for (std::size_t i = 0; i < count; ++i) {
        points.append(QPointF(x[i], y[i]));
    }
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

int DiagGraphWidget::CurvePointCount(int curve) const {
    return static_cast<int>(m_series.at(static_cast<std::size_t>(curve))->count());
}

void DiagGraphWidget::OnAxisRangeChanged() {
    if (!m_settingWindow) {
        emit WindowChanged(Window());
    }
}

}  // namespace kv::appkit
