/*
 * Answers report queries from the model's slots at each call, keeping no copy; a group number is
 * used directly as the slot index.
 */
#include "diagnostics/DiagGraphReportOwner.h"

#include "diagnostics/DiagGraphModel.h"

namespace kv::appkit {

DiagGraphReportOwner::DiagGraphReportOwner(DiagGraphModel& model, TestResultTextOptions options,
                                           std::function<void()> capture,
                                           std::function<std::string(int)> curveName)
    : m_model(model),
      m_options(options),
      m_capture(std::move(capture)),
      m_curveName(std::move(curveName)) {}

int DiagGraphReportOwner::DiagnosticType(int group) const {
    // An empty slot gives 0; a group outside 0 to 2 throws std::out_of_range from Slot().
    return m_model.Slot(group).kind;
}

std::string DiagGraphReportOwner::CurveName(int group) const {
    return m_curveName ? m_curveName(group) : m_model.Slot(group).curveCaption;
}

void DiagGraphReportOwner::BuildTestResultTexts(TestResultTexts& texts) {
    // Qualified because this member hides the free function of the same name.
    kv::appkit::BuildTestResultTexts(m_model, m_options, texts);
}

void DiagGraphReportOwner::CaptureGraphToClipboard() {
    // Calling an empty std::function would throw std::bad_function_call.
    if (m_capture) {
        m_capture();
    }
}

}  // namespace kv::appkit
