#pragma once
// The pages of a program whose sheet has no Update Configured Data: each page reads its own
// values, so the refresh around a configuration read and the pages' refresh after it do
// nothing. UI thread only.

#include "sheet/SheetPages.h"

namespace kv::appkit {

class SelfReadingPages : public SheetPages {
public:
    void StopRefresh() override {}
    void ReadConfiguredData() override {}
    void StartRefresh() override {}
    void RefreshPages() override {}
};

}  // namespace kv::appkit
