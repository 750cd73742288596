/*
 * Formats the scan's position, keeps it as the current text and passes it to the callback.
 */
#include "connections/ScanProgress.h"

#include <cstdio>

#include "connections/CKvDelegateString.h"

namespace kv::devframework {

void ScanProgress::Show(int node, int subNode, int loop, int pollingAddress) {
    // Four ints of at most 11 characters, "Node=" and three spaces make 52, so 64 suffices.
    char text[64];
    std::snprintf(text, sizeof text, "Node=%d %d %d %d", node, subNode, loop, pollingAddress);
    m_text = text;
    Hand();
}

void ScanProgress::Append(std::string_view suffix) {
    m_text += suffix;
    Hand();
}

void ScanProgress::Hand() const {
    if (m_sink) {
        m_sink->Invoke(m_text.c_str());
    }
}

}  // namespace kv::devframework
