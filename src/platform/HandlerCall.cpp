#include "HandlerCall.h"

#include <exception>
#include <new>

#include "Application.h"
#include "platform/raster/OutOfMemory.h"

namespace platform::detail {

void ReportCurrentException() noexcept {
  try {
    throw;
  } catch (const std::bad_alloc& error) {
    Application->HandleException(DescribeAllocationFailure(error));
  } catch (const std::exception& error) {
    Application->HandleException(error.what());
  } catch (...) {
    Application->HandleException("Unknown error");
  }
}

}  // namespace platform::detail
