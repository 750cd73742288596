#pragma once
// The whole-program tour of a positioner whose simulated instrument needs nothing but its loop
// signal and the tour's identity (JVP2, JVP II XR): the program's own start-up with the
// launcher's command line against that instrument, every page visited at the size the window
// opens with, the Monitor showing the loop signal.

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "SheetTour.h"
#include "kv/hartsim/DeviceState.h"

namespace kv::appkit::test {

// What one positioner's tour names.
struct PositionerTour {
    const char* program;   // as the launcher starts it
    const char* tag;       // the instrument's tag for the tour
    const char* pictures;  // the folder of the pages' pictures
    QStringList pages;     // the captions the sheet shows, in order
};

// `Model` is the simulator's model of the positioner and `Options` its options.
template <class Program, class Model, class Options>
class PositionerTourTest : public ProgramTourTest<Program> {
protected:
    using MakeState = kv::hartsim::DeviceState (*)(const Options&, std::uint8_t);

    void TourPositioner(const PositionerTour& tour, MakeState makeState) {
        Options options;
        options.signalMa = kTourSignalMa;
        kv::hartsim::DeviceState state = makeState(options, 0);
        SetTourIdentity(state, tour.tag);
        this->m_line.AddDevice(state);
        const auto model = Model::Install(this->m_line, 0, options);
        ASSERT_NO_FATAL_FAILURE(this->ServeLine());
        this->RunTour(tour.program, [&](kv::appkit::MainSheet& sheet) {
            ASSERT_TRUE(AwaitPageCount(sheet, 2));
            const std::vector<ShownValue> device = TourIdentity(state);
            EXPECT_GE(ExpectDeviceValues(*sheet.GetPage(0), device), 3);
            EXPECT_EQ(CheckAllSheetPages(sheet, QString::fromLatin1(tour.pictures), QString(),
                                         device, ExpectTourSignal),
                      tour.pages);
        });
    }
};

}  // namespace kv::appkit::test
