#include "HandlerCall.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <exception>
#include <new>

#include "Application.h"
#include "raster/OutOfMemory.h"

namespace platform::detail {

namespace {

// The pictures whose shortage the user has been told of at the size the
// drawing area was asked for last. Kept without allocating: it is read while
// memory is short. The names are the surfaces' own, which outlive them.
struct TShortagesTold {
  int Width = -1;
  int Height = -1;
  std::array<const char*, 8> Pictures{};
  std::size_t Count = 0;
};

TShortagesTold gTold;

// True the first time a picture falls short at the drawing area's size.
bool FirstShortage(const EOutOfMemory& error) {
  if (!error.IsNewSize()) return true;
  const auto told = gTold.Pictures.begin() + std::ptrdiff_t(gTold.Count);
  if (std::any_of(gTold.Pictures.begin(), told,
                  [&](const char* picture) { return std::strcmp(picture, error.Picture()) == 0; }))
    return false;
  if (gTold.Count < gTold.Pictures.size()) gTold.Pictures[gTold.Count++] = error.Picture();
  return true;
}

}  // namespace

void DrawingAreaAsked(int width, int height) noexcept {
  if (width == gTold.Width && height == gTold.Height) return;
  gTold.Width = width;
  gTold.Height = height;
  gTold.Count = 0;
}

void ReportCurrentException() noexcept {
  try {
    throw;
  } catch (const EOutOfMemory& error) {
    if (FirstShortage(error)) Application->HandleException(error.what());
  } catch (const std::bad_alloc& error) {
    Application->HandleException(DescribeAllocationFailure(error));
  } catch (const std::exception& error) {
    Application->HandleException(error.what());
  } catch (...) {
    Application->HandleException("Unknown error");
  }
}

}  // namespace platform::detail
