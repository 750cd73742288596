#pragma once
// Least-squares straight line y = slope x + intercept through a list of points, for the
// signature and linearity analyses. The sums are taken once, in double precision, when the
// object is made. A fit without points tells the user once per call (through the notifier) and
// gives 0. UI thread (it may show a message box).

#include <utility>
#include <vector>

namespace kv::appkit {

class CLinearFit {
public:
    using Point = std::pair<float, float>;
    // Mode 0 fits through the statistics (correlation and standard deviations), mode 1 by the
    // normal equations; both give the same line.
    enum class Mode { Statistics = 0, Direct = 1 };

    CLinearFit(const std::vector<Point>& points, Mode mode);

    void GetLine(double& slope, double& intercept) const;
    double StdDevX() const;
    double StdDevY() const;
    double Correlation() const;

    double SumX() const { return m_sumX; }
    double SumXX() const { return m_sumXX; }

private:
    bool HasPoints() const;

    double m_n = 0.0;
    Mode m_mode;
    double m_sumX = 0.0;
    double m_sumY = 0.0;
    double m_sumXY = 0.0;
    double m_sumXX = 0.0;
    double m_sumYY = 0.0;
};

}  // namespace kv::appkit
