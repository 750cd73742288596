#pragma once
// The pages of a program whose sheet has no Update Configured Data: each page reads its own
// values, so the refresh around a configuration read does nothing (NoConfiguredDataPages), and
// for most such programs the pages' refresh after it does nothing either (SelfReadingPages). UI
// thread only.

#include "sheet/SheetPages.h"

namespace kv::appkit {

class NoConfiguredDataPages : public SheetPages {
public:
    void StopRefresh() override {}
    void ReadConfiguredData() override {}
    void StartRefresh() override {}
};

class SelfReadingPages : public NoConfiguredDataPages {
public:
    void RefreshPages() override {}
};

}  // namespace kv::appkit
