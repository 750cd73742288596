#pragma once
// The process-wide trend references: the current trend page (the main sheet's page, or the
// detached window's page while that window exists) that receives samples and trend file loads,
// and the detached trend window itself (null when there is none). UI thread only.

namespace kv::appkit {

class CTrendPage;
class CQ2TrendDetached;

CTrendPage* CurrentTrendPage();
void SetCurrentTrendPage(CTrendPage* page);
CQ2TrendDetached* DetachedTrend();
void SetDetachedTrend(CQ2TrendDetached* window);

}  // namespace kv::appkit
