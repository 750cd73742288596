#pragma once
// The progress text of one multiplexer scan: "Node=%d %d %d %d" of node, sub-node, loop and
// polling address, handed to the connection's progress callback (when one is installed) each
// time it is formatted or added to. The current text is also the message of a scan failure.
// Lives on the scan's stack; one thread.

#include <string>
#include <string_view>

class CKvDelegateStringBase;

namespace kv::devframework {

class ScanProgress {
public:
    explicit ScanProgress(CKvDelegateStringBase* sink) : m_sink(sink) {}

    void Show(int node, int subNode, int loop, int pollingAddress);
    // Adds to the current text and hands the whole text over.
    void Append(std::string_view suffix);
    const std::string& Text() const { return m_text; }

private:
    void Hand() const;

    CKvDelegateStringBase* m_sink;
    std::string m_text;
};

}  // namespace kv::devframework
