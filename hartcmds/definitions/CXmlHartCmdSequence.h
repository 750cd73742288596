#pragma once
// Reads a "Sequence" element into a new sequence: its name and the "Step" texts of all its
// "Steps" elements, in document order. Step names are checked only when a walk meets them.

#include <memory>

#include "definitions/CXmlHart.h"

struct HartCannedCmdSequence_t;

class CXmlHartCmdSequence : public CXmlHart {
public:
    CXmlHartCmdSequence();
    ~CXmlHartCmdSequence() override;

    // Raises 10104 (no "Name") and 10106 (an empty "Step").
    std::unique_ptr<HartCannedCmdSequence_t> LoadSequence(const pugi::xml_node& node);

private:
    void LoadSteps(const pugi::xml_node& steps, HartCannedCmdSequence_t& sequence);
};
