// After a procedure run changed the device, the open Configure and Calibrate pages take the
// device's values again; a program without the link, or without the page open, is skipped.

#include <gtest/gtest.h>

#include <functional>

#include "setup/ProcedureDialogs.h"

namespace kv::appkit::procedure_page_reloads_test {
namespace {

struct FakeEditPage {
    int loads = 0;
    void LoadDeviceValues() { ++loads; }
};

struct FakePages {
    FakeEditPage* monitor = nullptr;  // never reloaded
    FakeEditPage* configure = nullptr;
    FakeEditPage* calibrate = nullptr;
};

TEST(ProcedurePageReloadsTest, EachReloadReachesItsOwnOpenPage) {
    FakeEditPage monitor;
    FakeEditPage configure;
    FakeEditPage calibrate;
    FakePages pages{&monitor, &configure, &calibrate};
    ProcedureHooks hooks;
    SetPageReloads(hooks, std::function<FakePages()>([&] { return pages; }));
    ASSERT_TRUE(hooks.reloadConfigure);
    ASSERT_TRUE(hooks.reloadTuning);

    hooks.reloadConfigure();
    EXPECT_EQ(configure.loads, 1);
    EXPECT_EQ(calibrate.loads, 0);
    hooks.reloadTuning();
    hooks.reloadTuning();
    EXPECT_EQ(configure.loads, 1);
    EXPECT_EQ(calibrate.loads, 2);
    EXPECT_EQ(monitor.loads, 0);

    // The pages are asked for at each reload: a page closed since is skipped, one opened since
    // is reached.
    FakeEditPage reopened;
    pages.configure = nullptr;
    pages.calibrate = &reopened;
    hooks.reloadConfigure();
    hooks.reloadTuning();
    EXPECT_EQ(configure.loads, 1);
    EXPECT_EQ(calibrate.loads, 2);
    EXPECT_EQ(reopened.loads, 1);
}

TEST(ProcedurePageReloadsTest, WithoutTheLinkNothingIsReloaded) {
    ProcedureHooks hooks;
    SetPageReloads(hooks, std::function<FakePages()>());
    ASSERT_TRUE(hooks.reloadConfigure);
    ASSERT_TRUE(hooks.reloadTuning);
    EXPECT_NO_THROW(hooks.reloadConfigure());
    EXPECT_NO_THROW(hooks.reloadTuning());
}

}  // namespace
}  // namespace kv::appkit::procedure_page_reloads_test
