#pragma once
// EOutOfMemory: a picture could not be given the pixels of a new size. It is
// a std::bad_alloc, so whatever handles a failed allocation handles it too;
// its text says in plain words what could not be made, how large it was and
// what the program does now.

#include <new>
#include <string>

namespace platform {

class EOutOfMemory : public std::bad_alloc {
 public:
  // `picture` names what was being made ("drawing area"), for the text.
  EOutOfMemory(const char* picture, int width, int height);
  // A copy of a picture, made for `purpose` ("to put on the clipboard"),
  // could not be made; nothing was done with it.
  static EOutOfMemory ForCopy(const char* picture, const char* purpose, int width, int height);

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  // What could not be made ("drawing area"), and whether it was that picture
  // at a new size (false: a copy of it).
  const char* Picture() const { return FPicture; }
  bool IsNewSize() const { return FNewSize; }
  const char* what() const noexcept override { return FText.c_str(); }

 private:
  EOutOfMemory(const char* picture, bool newSize, std::string text, int width, int height);

  const char* FPicture;
  bool FNewSize;
  int FWidth;
  int FHeight;
  std::string FText;
};

// The words for a failed allocation: a picture's own report, or for any
// other, that the step was not done and the program goes on.
std::string DescribeAllocationFailure(const std::bad_alloc& error);

}  // namespace platform
