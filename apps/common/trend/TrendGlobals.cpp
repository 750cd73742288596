/*
 * Holds the two process-wide trend pointers in file-local variables behind plain getters and
 * setters; nothing here owns or deletes what they point to.
 */
#include "trend/TrendGlobals.h"

namespace kv::appkit {

namespace {
CTrendPage* g_currentTrendPage = nullptr;
CQ2TrendDetached* g_detachedTrend = nullptr;
}  // namespace

CTrendPage* CurrentTrendPage() {
    return g_currentTrendPage;
}

void SetCurrentTrendPage(CTrendPage* page) {
    g_currentTrendPage = page;
}

CQ2TrendDetached* DetachedTrend() {
    return g_detachedTrend;
}

void SetDetachedTrend(CQ2TrendDetached* window) {
    g_detachedTrend = window;
}

}  // namespace kv::appkit
