#pragma once
// The tests' name for the driver's handler hook (see driver/HandlerHook.h).

#include "driver/HandlerHook.h"

namespace testing_support {
using driver::THook;
}  // namespace testing_support
