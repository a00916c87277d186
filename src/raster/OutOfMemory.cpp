/*
 * Builds the wording of allocation failures: a picture's name and sizes go through one of two text
 * builders into the exception, which carries the finished text until DescribeAllocationFailure
 * passes it on.
 */
#include "OutOfMemory.h"

#include <cstdio>
#include <utility>

namespace platform {

namespace {

// Four bytes a pixel, in millions of bytes: 1000 x 500 gives 2.0. The sides become doubles before
// multiplying, so no int can overflow.
double Megabytes(int width, int height) { return double(width) * double(height) * 4.0 / 1e6; }

std::string Describe(const char* picture, int width, int height) {
  // snprintf cuts a longer text at 399 characters and still terminates it.
  char text[400];
  std::snprintf(text, sizeof text,
                "There is not enough memory for the %s at %d x %d pixels (%.1f MB). "
                "The %s keeps its previous size and picture, and the program goes on; "
                "a smaller window will work.",
                picture, width, height, Megabytes(width, height), picture);
  return text;
}

std::string DescribeCopy(const char* picture, const char* purpose, int width, int height) {
  char text[400];
  std::snprintf(text, sizeof text,
                "There is not enough memory for a copy of the %s at %d x %d pixels (%.1f MB) %s. "
                "Nothing was copied, and the program goes on; a smaller window will work.",
                picture, width, height, Megabytes(width, height), purpose);
  return text;
}

}  // namespace

EOutOfMemory::EOutOfMemory(const char* picture, int width, int height)
    : EOutOfMemory(picture, true, Describe(picture, width, height), width, height) {}

// Only the pointer `picture` is kept, so its text must outlive the exception; `text` is owned.
EOutOfMemory::EOutOfMemory(const char* picture, bool newSize, std::string text, int width, int height)
    : FPicture(picture), FNewSize(newSize), FWidth(width), FHeight(height), FText(std::move(text)) {}

EOutOfMemory EOutOfMemory::ForCopy(const char* picture, const char* purpose, int width, int height) {
  return EOutOfMemory(picture, false, DescribeCopy(picture, purpose, width, height), width, height);
}

std::string DescribeAllocationFailure(const std::bad_alloc& error) {
  // The pointer cast yields null for any other bad_alloc instead of throwing.
  if (dynamic_cast<const EOutOfMemory*>(&error)) return error.what();
  return "There is not enough memory to finish this step. It was left undone, and the program goes on.";
}

}  // namespace platform
