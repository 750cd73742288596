#pragma once
// The Detail Diagnostics dialog's decisions: the transmitter's time-in-range histogram read with
// 160/1 and 160/2 and turned into ten bars (the share of the total time in whole percent, the
// hours as caption). No widgets; UI thread only.

#include <array>
#include <cstddef>
#include <string>

namespace kv::level38900 {

inline constexpr std::size_t kDetailBars = 10;
inline constexpr std::array<const char*, kDetailBars> kDetailBarTexts{
    "0-9%",   "10-19%", "20-29%", "30-39%", "40-49%",
    "50-59%", "60-69%", "70-79%", "80-89%", "90-99%"};
inline constexpr const char* kDetailUnitText = "[Unit:  Hours]";
inline constexpr const char* kDetailInitFailed = "Initialized failed.";

struct DetailBar {
    int percent = 0;
    std::string caption;
    bool operator==(const DetailBar&) const = default;
};
using DetailBars = std::array<DetailBar, kDetailBars>;

// The bars of ten times in seconds: whole hours per range, each range's share of their sum in
// whole percent (the sum and the shares in single precision, as the device's program computed
// them), 0 % everywhere when no range has a whole hour. Pure.
DetailBars DetailBarsOf(const std::array<float, kDetailBars>& seconds);

class DiagDetailModel {
public:
    // Sends 160/1 and 160/2 and computes the bars; false after telling the user why (the
    // dialog then closes before it shows).
    bool Read();
    const DetailBars& Bars() const { return m_bars; }

private:
    DetailBars m_bars{};
};

}  // namespace kv::level38900
