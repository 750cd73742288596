/*
 * Reduces the points to their count and five sums; every result is then computed from those, so
 * the points themselves are not kept. GetLine handles degenerate input first and then takes one of
 * two routes to the same line.
 */
#include "diagnostics/CLinearFit.h"

#include <cmath>

#include "diagnostics/DiagnosticsState.h"
#include "kv/platform/Notifier.h"

namespace kv::appkit {

CLinearFit::CLinearFit(const std::vector<Point>& points, Mode mode)
    : m_n(static_cast<double>(points.size())), m_mode(mode) {
    for (const auto& [x, y] : points) {
        m_sumX += x;
        m_sumY += y;
        // Widened before multiplying, so the product is not rounded to float.
        m_sumXY += static_cast<double>(x) * y;
        m_sumXX += static_cast<double>(x) * x;
        m_sumYY += static_cast<double>(y) * y;
    }
}

bool CLinearFit::HasPoints() const {
    if (m_n > 0.0) {
        return true;
    }
    kv::platform::GetNotifier().MessageBox("The number of data point is 0",
                                           Diagnostics().context.appTitle, MB_OK);
    return false;
}

void CLinearFit::GetLine(double& slope, double& intercept) const {
    slope = 0.0;
    intercept = 0.0;
    if (!HasPoints()) {
        return;
    }
    // Points that all share one x (or a single point) have no slope; they would give NaN.
    const double spreadX = m_n * m_sumXX - m_sumX * m_sumX;
    // The negated test also catches NaN. The result is then a flat line through the mean of y.
    if (m_n < 2.0 || !(spreadX > 0.0)) {
        intercept = m_sumY / m_n;
        return;
    }
    if (m_mode == Mode::Direct) {
        // For (0,1) and (1,3): spreadX = 2*1 - 1*1 = 1, slope = (2*3 - 1*4)/1 = 2, intercept =
        // (1*4 - 1*3)/1 = 1.
        slope = (m_n * m_sumXY - m_sumX * m_sumY) / spreadX;
        intercept = (m_sumXX * m_sumY - m_sumX * m_sumXY) / spreadX;
        return;
    }
    slope = Correlation() * StdDevY() / StdDevX();
    intercept = (m_sumY - slope * m_sumX) / m_n;
}

double CLinearFit::StdDevX() const {
    if (!HasPoints()) {
        return 0.0;
    }
    // Sample deviation, dividing by n - 1; GetLine calls it with at least two points.
    return std::sqrt((m_n * m_sumXX - m_sumX * m_sumX) / m_n / (m_n - 1.0));
}

double CLinearFit::StdDevY() const {
    if (!HasPoints()) {
        return 0.0;
    }
    return std::sqrt((m_n * m_sumYY - m_sumY * m_sumY) / m_n / (m_n - 1.0));
}

double CLinearFit::Correlation() const {
    if (!HasPoints()) {
        return 0.0;
    }
    const double root =
        std::sqrt((m_n * m_sumXX - m_sumX * m_sumX) * (m_n * m_sumYY - m_sumY * m_sumY));
    // The root is 0 when all x or all y are equal.
    return root == 0.0 ? 0.0 : (m_n * m_sumXY - m_sumX * m_sumY) / root;
}

}  // namespace kv::appkit
