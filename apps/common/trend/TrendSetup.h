#pragma once
// What an application tells the trend classes about its trend: the five channels (caption,
// check-box id, pen, shown and on at start, where the value comes from) and the points where its
// trend differs (history length, value range and its limits, right axis, titles, help context).
// Filled once by the application's main sheet; read on the UI thread.

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace kv::appkit {

class CTrendPage;
class TrendHost;

constexpr int kTrendChannelCount = 5;

struct TrendChannel {
    std::string caption;
    int controlId = 0;
    std::uint32_t penColor = 0;  // COLORREF 0x00BBGGRR; the pen is solid, 2 pixels wide
    bool shown = false;
    bool onAtStart = false;
    // The value sampled at each AddSamples; an empty source samples 0.
    std::function<float()> value;
    // Drawn against the right axis (while it is shown) rather than the left one.
    bool onRightAxis = false;
};

enum class RightAxisMode {
    Off,     // no right axis
    Ratio,   // the right range follows the left range by the ratio of the two at each change
    Fixed,   // the right range stays TrendOptions::rightFixed (e.g. 4 to 20 mA)
    Mapped,  // the right range is TrendSetup::rightRangeFor(left range) (e.g. unit ranges)
    // The right range starts at rightFixed with every reset and is carried along by the ratio
    // of the two spans from its low end (a left range moved up moves the right range up).
    Carried,
};

// The command ids of the trend page's menus (they differ between applications); a command whose
// id is 0 is not offered.
struct TrendCommandIds {
    int refresh = 32786;
    int stop = 32787;
    int help = 32789;
    int detach = 32824;
    int open = 32845;
    int save = 32846;
    // The sheet's report commands (TrendSetup::reportSetup and report), after the file commands.
    int reportSetup = 0;
    int report = 0;
};

struct TrendOptions {
    int historyLength = 302;
    // Start, Refresh and every reset put the value range and the Y edits here.
    float rangeMin = 0.0f;
    float rangeMax = 24.0f;
    // A range whose high is not above its low becomes (topLow, rangeMax) from topLow on.
    float topLow = 23.99f;
    // Y entries outside [entryMin, entryMax] fall back to highFallback / lowFallback.
    float entryMin = -100.0f;
    float entryMax = 200.0f;
    float highFallback = 100.0f;
    float lowFallback = 0.0f;
    RightAxisMode rightAxis = RightAxisMode::Ratio;
    std::array<float, 2> rightFixed{4.0f, 20.0f};
    // Channels get their points in this order (numbers from 1); a failed allocation leaves the
    // channels after it without a point.
    std::array<int, kTrendChannelCount> appendOrder{2, 1, 3, 4, 5};
    TrendCommandIds commands;
    std::string timeTitle = "Time (sec.)";
    std::string leftTitle = "     (mA)";
    std::string rightTitle = "     (V)";
    std::string yLowLabel = "Y Low (mA/V)";
    std::string yHighLabel = "Y High (mA/V)";
    // Channels drawn, from channel 1 (channel 5 is recorded and filed only).
    int drawnChannels = 4;
    // A restarted time base moves the old points this far into the past (the float with the
    // bits 0xCA1374BC).
    float restartShift = -2415919.0f;
    // After CopyFrom the value ranges go back to [rangeMin, rangeMax].
    bool resetRangesOnCopy = true;
    int detachedHelpContext = 25;
    // The Help command's context; 0 runs the sheet's help.
    int helpContext = 0;
    // CopyFrom takes the source's value ranges and Y entries too, so the user's range follows
    // the trend into and out of the detached window.
    bool copyRanges = false;
    // Only channels that are on get a point with a sample (the history keeps every value).
    bool sampleOnlyChannelsOn = false;
    // CopyFrom takes the source's retained span and its file-loaded flag too.
    bool copyFileState = true;
    // A channel that relabelChannels hides is switched off too (a sensor the device lacks).
    bool hiddenChannelsOff = false;
    // The detached window's page applies the units again after it took the trend over (the
    // hand-over forgets the unit applied, so its right axis is set for the unit at once).
    bool applyUnitsOnDetach = false;
    // Samples go on filling the history while the drawing is stopped (Stop stops the drawing
    // only; Refresh empties the history).
    bool sampleWhileStopped = false;
    // Refresh puts the Y entries back to rangeMin..rangeMax.
    bool refreshResetsY = true;
    // True: the chart shows the sample history by age over the last historyWindow seconds
    // (time axis -historyWindow to 0), set again from the history with each sample while
    // recording: each drawn channel gets the samples older than the newest (none after the
    // first). Stop leaves the chart as it was drawn last. The page then has no scroll bar or age
    // text, opens the pop-up menu on a right click anywhere, and a rubber band sets the Y
    // entries to the rows it spans, a span below 0.1 widened to 0.1 about its middle.
    bool historyChart = false;
    float historyWindow = 180.0f;
    // The product label is shown (at the top of the side panel, below the tag).
    bool productLabelShown = false;
    // The menus offer the report commands right after Refresh and Stop and the file commands in
    // a group of their own after them (else the file commands come first, the report ones after).
    bool reportBeforeFiles = false;
    // The file commands' menu texts; empty: the program's texts sCL5_86 and sCL5_87.
    std::string openText;
    std::string saveText;
    // A right click in the plot puts the Y entries back to the start range too (false: the
    // entries keep showing the range before the reset, as after a double click).
    bool rightClickResetsEntries = true;
    // The "Position Setpoint" scale is shown also without TrendSetup::setpointChanged: it then
    // shows the scale values only and its pointer cannot be moved.
    bool scaleShown = false;
    // The set-up counts the unit it finds as applied (when TrendSetup::unitsApply allows units):
    // the right axis keeps its start title and range until the unit changes or the zoom is reset.
    bool unitAppliedAtStart = false;
};

// The right axis of a pressure unit: its title and its top (the bottom is 0).
struct UnitAxis {
    std::string title;
    float top = 0.0f;
};

struct TrendSetup {
    std::array<TrendChannel, kTrendChannelCount> channels;
    TrendOptions options;
    // The product name of the hidden label 1179.
    std::string productLabel = "Pallas";
    // The device tag for label 1009.
    std::function<std::string()> tag;
    // With RightAxisMode::Mapped: the right axis range for a rounded left range (min, max).
    std::function<std::array<float, 2>(float, float)> rightRangeFor;
    // When set, the "Position Setpoint" scale is shown and a released pointer reports its value.
    std::function<void(float)> setpointChanged;
    // The scale's value bar and setpoint pointer, put on it with every sample (also while not
    // recording), and whether its pointer can be moved, asked each time the tag and units are
    // taken again. Empty: the scale keeps what it shows and stays movable.
    std::function<std::array<float, 2>()> scaleValues;
    std::function<bool()> setpointEnabled;
    // The pressure-unit code the page starts with, read before the chart is set up.
    std::function<int()> startPressureUnits;
    // Whether a channel is ticked when the page is set up, asked each time (a controller that
    // is on). Empty: TrendChannel::onAtStart.
    std::function<bool(int channel)> channelOnAtStart;
    // The pressure-unit code read each time the units are applied or the right axis follows a
    // unit change (a unit the device holds and the page does not store). Empty: the code last
    // given to SetPressureUnits.
    std::function<int()> pressureUnits;
    // Whether the right axis follows the pressure unit at all now (a device with a pressure
    // sensor). Empty: always.
    std::function<bool()> unitsApply;
    // Whether a channel's sensor exists, asked at initialisation: a missing one has its check
    // box disabled and stays off. Empty: all exist.
    std::function<bool(int channel)> channelAvailable;
    // The check boxes' captions and visibility for a pressure-unit code, taken at
    // initialisation, activation and each tag update (the unit's name, a single sensor).
    std::function<void(int unitCode, std::array<TrendChannel, kTrendChannelCount>& channels)>
        relabelChannels;
    // Whether a channel with points that is on is drawn now (up to drawnChannels). Empty: all.
    std::function<bool(int channel)> channelDrawn;
    // The range the value axis and the Y entries start at and go back to, and the out-of-range
    // entries' fallbacks, asked each time (a transmitter's level range, low then high). Empty:
    // rangeMin..rangeMax and the options' fallbacks.
    std::function<std::array<float, 2>()> resetRange;
    // The left axis title set with every sample (it follows a unit that can change). Empty:
    // leftTitle stays.
    std::function<std::string()> sampleTitle;
    // The right axis for a pressure-unit code, set each time a unit not applied yet is applied
    // (the right range then starts at 0..top and follows the left range by their ratio). Empty:
    // the right range goes back to rangeMin..rangeMax and keeps its title.
    std::function<UnitAxis(int unitCode)> rightAxisForUnit;
    // The hidden product label's text, asked at set-up (a model name the start learns). Empty:
    // productLabel.
    std::function<std::string()> productText;
    // The application title the trend file dialogs' filters begin with. Empty: the host's
    // product title.
    std::function<std::string()> fileFilterTitle;
    // The sheet's Report Setup and Report commands (TrendCommandIds::reportSetup and report).
    std::function<void()> reportSetup;
    std::function<void()> report;
    // Builds the application's trend page (the sheet's and the detached window's). Empty: the
    // plain CTrendPage.
    std::function<CTrendPage*(TrendHost& host, const TrendSetup& setup)> makePage;
};

}  // namespace kv::appkit
