/*
 * Creates range checkers from XML by two routes that share one model table. LoadImmediateRange
 * reads the element and returns a configured checker at once, using the type and size of a
 * variable still being read. The deferred route splits this: LoadRange copies the attributes as
 * text, and CreateChecker later builds the checker from the actual variable. LoadRange must
 * therefore run before CreateChecker, and an unknown model raises on either route.
 */
#include "definitions/CXmlRangeChecker.h"

#include "definitions/DefinitionErrors.h"
#include "kv/hartcmds/variables/CHartAsciiChecker.h"
#include "kv/hartcmds/variables/CHartDateChecker.h"
#include "kv/hartcmds/variables/CHartNoCompressAsciiChecker.h"
#include "kv/hartcmds/variables/CHartPressureRangeChecker.h"
#include "kv/hartcmds/variables/CHartRangeChecker.h"
#include "kv/hartcmds/variables/CHartTypeRangeChecker.h"
#include "kv/hartcmds/variables/CKvDeviceIDChecker.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/hartcmds/variables/CKvTmrDeviceIDChecker.h"
#include "kv/hartcmds/variables/CRangeCheckerArray.h"

namespace {

[[noreturn]] void RaiseUnknownModel(const std::string& model) {
    kv::hartcmds::RaiseXmlError(10105, "Unknown Checker model named %s", model.c_str());
}

}  // namespace

CXmlRangeChecker::~CXmlRangeChecker() = default;

// Model names must match exactly, case included. "Pressure", "Date" and "Ascii" get a count of 1
// whatever the caller passes, so "Ascii" with count 8 still gives a checker of count 1, while
// "Standard" would get 8. Null is the only sign of an unknown name, so callers must test for it.
std::unique_ptr<CRangeChecker> CXmlRangeChecker::CreateCheckerForModel(const std::string& model,
                                                                       std::int32_t type,
                                                                       std::int32_t count,
                                                                       bool noCompressAscii) {
    if (model == "Standard") {
        return std::make_unique<CHartRangeChecker>(type, count);
    }
    if (model == "StandardArray") {
        return std::make_unique<CRangeCheckerArray>(type, count);
    }
    if (model == "Pressure") {
        return std::make_unique<CHartPressureRangeChecker>(type, 1);
    }
    if (model == "Date") {
        return std::make_unique<CHartDateChecker>(type, 1);
    }
    if (model == "Ascii") {
        if (noCompressAscii) {
            return std::make_unique<CHartNoCompressAsciiChecker>(type, 1);
        }
        return std::make_unique<CHartAsciiChecker>(type, 1);
    }
    if (model == "TypeRange") {
        return std::make_unique<CHartTypeRangeChecker>(type, count);
    }
    if (model == "DeviceID") {
        return std::make_unique<CKvDeviceIDChecker>(type, count);
    }
    if (model == "DeviceIDTmr") {
        return std::make_unique<CKvTmrDeviceIDChecker>(type, count);
    }
    return nullptr;
}

std::unique_ptr<CRangeChecker> CXmlRangeChecker::LoadImmediateRange(
    const pugi::xml_node& range, const std::string& variableName, std::int32_t type,
    std::int32_t maxSize, bool noCompressAscii, const std::string* format) {
    CXmlHart reader(range);
    reader.SetName(variableName);
    const std::string model = reader.GetAttribute("Model", true);
    // The checker is owned here, so a failure below frees it on the way out.
    std::unique_ptr<CRangeChecker> checker =
        CreateCheckerForModel(model, type, maxSize, noCompressAscii);
    if (checker == nullptr) {
        RaiseUnknownModel(model);
    }
    // The format is set before the limits, which are handed over as text. A null format leaves the
    // checker's own.
    if (format != nullptr) {
        checker->SetAsStringFormat(format->c_str());
    }
    // An empty limit counts as not given: that side keeps what the model's checker started with.
    const std::string minValue = reader.GetAttribute("MinValue", false);
    if (!minValue.empty()) {
        checker->UpdateMinValue(minValue.c_str());
    }
    const std::string maxValue = reader.GetAttribute("MaxValue", false);
    if (!maxValue.empty()) {
        checker->UpdateMaxValue(maxValue.c_str());
    }
    const std::string rangeStr = reader.GetAttribute("RangeStr", false);
    if (!rangeStr.empty()) {
        checker->SetRangeStr(rangeStr.c_str());
    }
    // Inclusive and Invert reach the checker only when present, so an absent attribute leaves the
    // model's own setting, which a default of 0 might override.
    bool given = false;
    const std::int32_t inclusive = reader.GetIntAttribute("Inclusive", false, given);
    if (given) {
        checker->SetInclusive(inclusive);
    }
    const std::int32_t invert = reader.GetIntAttribute("Invert", false, given);
    if (given) {
        checker->SetInvertLogic(invert);
    }
    return checker;
}

// Only stores texts and the invert flag. The model name is not checked here; a wrong one raises
// 10105 when CreateChecker runs.
void CXmlRangeChecker::LoadRange(const pugi::xml_node& range, const std::string& variableName) {
    SetNode(range);
    SetName(variableName);
    m_model = GetAttribute("Model", true);
    m_minValue = GetAttribute("MinValue", false);
    m_maxValue = GetAttribute("MaxValue", false);
    bool given = false;
    m_invert = GetIntAttributeOr("Invert", 0, false, given);
    // The document ends with the load; nothing may point into it afterwards.
    SetNode(pugi::xml_node());
}

// Type, maximum count and format are read from the variable at this moment, so changes to it must
// be made before the call. The stored range is not altered, and each call gives the caller a new
// checker to own.
std::unique_ptr<CRangeChecker> CXmlRangeChecker::CreateChecker(
    const CKvHartVariable& variable) const {
    std::unique_ptr<CRangeChecker> checker =
        CreateCheckerForModel(m_model, variable.GetHartType(), variable.MaxCount(), false);
    if (checker == nullptr) {
        RaiseUnknownModel(m_model);
    }
    const std::string format = variable.GetAsStringFormat();
    checker->SetAsStringFormat(format.c_str());
    // Unlike the immediate route, this is always set: without an Invert attribute, m_invert is 0.
    checker->SetInvertLogic(m_invert);
    if (!m_minValue.empty()) {
        checker->UpdateMinValue(m_minValue.c_str());
    }
    if (!m_maxValue.empty()) {
        checker->UpdateMaxValue(m_maxValue.c_str());
    }
    return checker;
}
