#pragma once
// The Diagnostic Graph as the owner of its diagnostic report: the kinds and curve captions of its
// slots, the result lines of BuildTestResultTexts, and the graph's capture that the dialog does.
// The model must outlive this object. UI thread only.

#include <functional>

#include "diagnostics/TestResultTexts.h"
#include "report/CDiagReportWriter.h"

namespace kv::appkit {

class DiagGraphModel;

class DiagGraphReportOwner final : public DiagReportOwner {
public:
    // `curveName` gives the name of a group's curve in the report (the dialog's caption of it:
    // tag and date); empty: the slot's curve caption.
    DiagGraphReportOwner(DiagGraphModel& model, TestResultTextOptions options,
                         std::function<void()> capture,
                         std::function<std::string(int group)> curveName = {});

    int DiagnosticType(int group) const override;
    std::string CurveName(int group) const override;
    void BuildTestResultTexts(TestResultTexts& texts) override;
    void CaptureGraphToClipboard() override;

private:
    DiagGraphModel& m_model;
    TestResultTextOptions m_options;
    std::function<void()> m_capture;
    std::function<std::string(int)> m_curveName;
};

}  // namespace kv::appkit
