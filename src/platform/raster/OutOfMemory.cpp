/*
 * Words the messages for failed allocations: an exception that formats its text once, when built,
 * and a function choosing between that text and a general one.
 */
#include "OutOfMemory.h"

#include <cstdio>

namespace platform {

namespace {

std::string Describe(const char* picture, int width, int height) {
  // Converting to double before multiplying avoids int overflow; at four bytes a pixel, 1000 x 500
  // gives 2.0.
  const double megabytes = double(width) * double(height) * 4.0 / 1e6;
  char text[400];
  std::snprintf(text, sizeof text,
                "There is not enough memory for the %s at %d x %d pixels (%.1f MB). "
                "The %s keeps its previous size and picture, and the program goes on; "
                "a smaller window will work.",
                picture, width, height, megabytes, picture);
  return text;
}

}  // namespace

EOutOfMemory::EOutOfMemory(const char* picture, int width, int height)
    : FWidth(width), FHeight(height), FText(Describe(picture, width, height)) {}

std::string DescribeAllocationFailure(const std::bad_alloc& error) {
  // Only the derived type carries the picture and size, so its own text is kept.
  if (dynamic_cast<const EOutOfMemory*>(&error)) return error.what();
  return "There is not enough memory to finish this step. It was left undone, and the program goes on.";
}

}  // namespace platform
