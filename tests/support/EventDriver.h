#pragma once
// The tests' names for the driver's input, pumps and error reports (see
// driver/Events.h and driver/ErrorReports.h). The test entry fails a test on
// any error report it does not collect with ErrorReports.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "driver/ErrorReports.h"
#include "driver/Events.h"
#include "platform/Application.h"
#include "platform/Control.h"

namespace testing_support {

using driver::ErrorReports;
using driver::Pump;
using driver::PumpFor;
using driver::PumpUntil;
using driver::PostCall;
using driver::PostClick;
using driver::PostClickAt;
using driver::PostDoubleClick;
using driver::PostKey;
using driver::PostMouse;
using driver::PostPress;
using driver::Queue;
using driver::QueueAfter;

}  // namespace testing_support
