#pragma once
// The main window brought to the states tests and benchmarks start from, and
// the ways to its controls that are not plain members.

#include <chrono>

class TMainForm;
namespace platform {
class TSpeedButton;
}

namespace driver {

// Pumps, stopping every run, until the demonstration figure that start-up
// launches has been launched and stopped again: the idle state that follows
// start-up (settle timer off, count 1). False if that took longer than
// `timeout`.
bool SettleAfterStartUp(TMainForm* form, std::chrono::milliseconds timeout = std::chrono::seconds(10));

// The settle period that follows a layout is over: the timer has rebuilt the
// drawing area and stopped, and no run is active.
bool Settled(const TMainForm* form);

// Sets the client size as the window system would: through the widget, so
// the resize arrives as an event, leaving the minimised or maximised state first.
void ResizeClient(TMainForm* form, int width, int height);

// Leaves the maximised state, sets a client of width x height and pumps until
// the settle period that follows is over at that size. False if that took
// longer than `timeout`.
bool SettleAtClientSize(TMainForm* form, int width, int height,
                        std::chrono::milliseconds timeout = std::chrono::seconds(15));

// The button of preset `number`, or nullptr for a number no bank holds.
platform::TSpeedButton* PresetButton(const TMainForm* form, int number);

}  // namespace driver
