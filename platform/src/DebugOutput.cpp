/*
 * Sends debug lines to one process-wide sink, which callers can replace and which may be empty, in
 * which case the text is dropped.
 */
#include "kv/platform/DebugOutput.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace kv::platform {

namespace {

std::mutex g_sinkMutex;  // guards g_sink and its calls, so lines never interleave

DebugSink StandardErrorSinkIfAsked() {
    const char* value = std::getenv("ORLENT_DEBUG_OUTPUT");
    if (!value || std::strcmp(value, "1") != 0) {
        return {};
    }
    return [](std::string_view text) {
        std::fwrite(text.data(), 1, text.size(), stderr);
        if (text.empty() || text.back() != '\n') {
            std::fputc('\n', stderr);
        }
    };
}

DebugSink& Sink() {
    // The environment is read once, on first use; later changes to the variable have no effect.
    static DebugSink sink = StandardErrorSinkIfAsked();
    return sink;
}

}  // namespace

void DebugOutput(std::string_view text) {
    std::lock_guard guard(g_sinkMutex);
    if (auto& sink = Sink()) {
        // Runs with g_sinkMutex held, so a sink must not call back into these functions: the mutex
        // is not recursive.
        sink(text);
    }
}

DebugSink SetDebugSink(DebugSink sink) {
    std::lock_guard guard(g_sinkMutex);
    std::swap(Sink(), sink);
    return sink;
}

bool DebugOutputEnabled() {
    std::lock_guard guard(g_sinkMutex);
    return static_cast<bool>(Sink());
}

}  // namespace kv::platform
