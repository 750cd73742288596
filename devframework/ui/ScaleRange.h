#pragma once
// The value range of a scale, bar or gauge, and where its ticks go. Plain logic, no widgets.
// The ends may be given either way round (the scale always runs from the smaller to the larger);
// a range without width maps every value to its low end rather than dividing by zero.

#include <vector>

namespace kv::ui {

class ScaleRange {
public:
    struct Tick {
        double value;
        bool major;
    };

    ScaleRange() = default;
    // Non-finite ends (or a span too wide for a double) leave the default range 0..100.
    ScaleRange(double end1, double end2);

    double Low() const { return m_low; }
    double High() const { return m_high; }
    double Clamp(double value) const;
    // 0 at the low end, 1 at the high end; values outside are clamped.
    double FractionOf(double value) const;
    double ValueAt(double fraction) const;

    // The distance between major ticks for at most `maxMajorTicks` of them: 1, 2 or 5 times a
    // power of ten.
    double MajorStep(int maxMajorTicks) const;
    // Major ticks at multiples of MajorStep inside the range, with minor ticks between them.
    std::vector<Tick> Ticks(int maxMajorTicks) const;
    // Decimals that tell the major tick labels apart.
    int LabelDecimals(int maxMajorTicks) const;

private:
    double m_low = 0.0;
    double m_high = 100.0;
};

}  // namespace kv::ui
