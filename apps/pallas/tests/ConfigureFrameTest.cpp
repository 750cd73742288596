// The long-operation frame around a page's device work (the Setup Wizard's refresh afterwards
// runs in it): the refresh stopped, "Synchronizing with device" and the yellow lamp while the
// work runs, and everything back however the work ends.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "configure/ConfigureModel.h"

namespace kv::pallas {
namespace configure_frame_test {

struct FrameRecord {
    std::string status = "PALLAS01 - Normal";
    std::vector<std::string> steps;
};

// The callbacks hold the record by reference, so it must outlive the frame. Setting the status
// also changes what statusText returns, as on a real status bar; without that the test could not
// tell a restored text from a fixed one.
ConfigureFrame RecordingFrame(FrameRecord& record) {
    ConfigureFrame frame;
    frame.stopRefresh = [&record] { record.steps.push_back("stop refresh"); };
    frame.startRefresh = [&record] { record.steps.push_back("start refresh"); };
    frame.statusText = [&record] { return record.status; };
    frame.setStatusText = [&record](const std::string& text) {
        record.status = text;
        record.steps.push_back("status " + text);
    };
    frame.yellowLamp = [&record] { record.steps.push_back("lamp yellow"); };
    frame.lamp = [&record](bool lit) { record.steps.push_back(lit ? "lamp on" : "lamp off"); };
    return frame;
}

struct FrameCase {
    const char* name;
    bool throws;
};

TEST(ConfigureFrameTest, TheWorkRunsSynchronizingAndEverythingComesBack) {
    const FrameCase cases[] = {{"returns", false}, {"throws", true}};
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.name);
        FrameRecord record;
        const ConfigureFrame frame = RecordingFrame(record);
        // The step includes the status at the moment the work runs, which proves the text was
        // changed before the work and not only at some time. The result 7 shows that the frame
        // passes the work's return value through.
        const auto work = [&] {
            record.steps.push_back("work while " + record.status);
            if (c.throws) {
                throw std::runtime_error("refresh failed");
            }
            return 7;
        };
        if (c.throws) {
            EXPECT_THROW(InConfigureFrame(frame, work), std::runtime_error);
        } else {
            EXPECT_EQ(InConfigureFrame(frame, work), 7);
        }
        // Both cases expect the same seven steps, so an exception has to undo the frame just as a
        // return does. The refresh is stopped first and started last, which keeps it out while the
        // status text and the lamp are changed or put back.
        EXPECT_EQ(record.steps, (std::vector<std::string>{
                                    "stop refresh", "status Synchronizing with device",
                                    "lamp yellow", "work while Synchronizing with device",
                                    "status PALLAS01 - Normal", "lamp off", "start refresh"}));
    }
}

}  // namespace configure_frame_test
}  // namespace kv::pallas
