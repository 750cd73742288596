#pragma once
// The shared diagnostics settings, section [JVP2XR] of the settings file. Every getter reads
// the file when it is called, so a change made while the program runs counts at the next
// operation. Any thread; the ThresholdPercentage getter may write the file.

#include <filesystem>

namespace kv::appkit {

class DiagSettings {
public:
    static constexpr int kMinAveragingSize = 2;
    static constexpr int kMaxAveragingSize = 6;
    static constexpr float kDefaultThresholdPercentage = 5.0F;
    static constexpr int kDefaultStepResponseTime = 86;

    explicit DiagSettings(std::filesystem::path settingsFile);

    // "Smooth" is exactly "1" (default "1").
    bool Smooth() const;
    // "AveragingSize" as an integer (default 3), clamped to 2..6.
    int AveragingSize() const;
    // "ThresholdPercentage" (default "0"); a value whose integer part is not above 0 is
    // replaced: "5" is written back and 5 returned.
    float ThresholdPercentage() const;
    // "CropExtLoopPoint" is not 0 (default 1).
    bool CropExtLoop() const;
    // "PARAM3" (default 0).
    int Param3() const;
    // "DisplaySigDataNAResult" is exactly "1" (default "1").
    bool DisplaySigDataNAResult() const;
    // "StepResponseTime" as an integer (default 86); 0 (also an empty or non-numeric text) is 86.
    int StepResponseTime() const;

private:
    std::filesystem::path m_file;
};

}  // namespace kv::appkit
