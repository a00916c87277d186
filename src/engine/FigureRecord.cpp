#include "FigureRecord.h"

#include <algorithm>
#include <new>
#include <utility>

namespace engine {

TFigurePicture::TFigurePicture(int capacity) : FPoints(std::size_t(capacity)), FCapacity(capacity) {
  FStretches.reserve(256);
  FMarkers.reserve(std::size_t(capacity));
}

void TFigurePicture::Clear() {
  FCount = 0;
  FStretches.clear();
  FMarkers.clear();
  FComplete = true;
}

namespace {

// What a picture keeps at most: sixteen frames' points, 5 MB. Only a buffer
// that frames keep ending in direct mode gathers more.
constexpr std::size_t kMostPoints = std::size_t(TFigureRecord::kCapacity) * 16;

}  // namespace

bool TFigurePicture::Grow() {
  // A full picture asks at every further point: the answer must stay cheap.
  if (FPoints.size() >= kMostPoints) {
    FComplete = false;
    return false;
  }
  try {
    FPoints.resize(std::min(FPoints.size() * 2, kMostPoints));
  } catch (const std::bad_alloc&) {
    FComplete = false;
    return false;
  }
  FCapacity = int(FPoints.size());
  return true;
}

TFigureRecord::TFigureRecord() : FArea(kCapacity), FFrameA(kCapacity), FFrameB(kCapacity) {}

void TFigureRecord::SetEnabled(bool enabled) {
  FEnabled = enabled;
  if (enabled) return;
  for (TFigurePicture* picture : {&FArea, &FFrameA, &FFrameB}) picture->Clear();
  FPens[0] = FPens[1] = TPen{};
  FLastKept = nullptr;
}

// A line that does not follow the last one (a move, a new colour or centre, a
// picture just wiped) opens a stretch. Without a move it starts at the pen:
// at the last point kept for this target when that is where the pen stands,
// else at the pen's pixel.
void TFigureRecord::OpenStretch(TFigureTarget target, platform::TColor color, int centerX, int centerY, bool moved,
                                platform::TPoint from) {
  TFigurePicture& picture = PictureOf(target);
  TFigureStretch stretch{color, centerX, centerY, !moved, TExactOffset{}, picture.FCount, 0};
  if (!moved) {
    CarryPen(target, picture);
    const TPen& pen = FPens[std::size_t(target)];
    const TPixelOffset rounded = Rounded(pen.Offset);
    const bool penIsLastPoint = pen.Known && pen.CenterX + rounded.dx == from.X && pen.CenterY + rounded.dy == from.Y;
    if (penIsLastPoint && pen.CenterX == centerX && pen.CenterY == centerY)
      stretch.Start = pen.Offset;
    else
      stretch.Start = TExactOffset{double(from.X - centerX), double(from.Y - centerY)};
  }
  picture.FStretches.push_back(stretch);
}

// Notes the last point of `picture` as where the target's pen stands.
void TFigureRecord::CarryPen(TFigureTarget target, const TFigurePicture& picture) {
  if (picture.FCount == 0) return;
  const TFigureStretch& last = picture.FStretches.back();
  FPens[std::size_t(target)] =
      TPen{true, picture.FPoints[std::size_t(picture.FCount - 1)], last.CenterX, last.CenterY};
}

void TFigureRecord::BufferShown(int width, int height, int bufferWidth, int bufferHeight) {
  CarryPen(TFigureTarget::Buffer, *FBuffer);
  CarryPen(TFigureTarget::DrawingArea, FArea);
  std::swap(FBuffer, FShown);
  FBuffer->Clear();
  FShownWidth = width;
  FShownHeight = height;
  FShownBufferWidth = bufferWidth;
  FShownBufferHeight = bufferHeight;
  FShownOnWhite = FBufferWhite;
  FBufferWhite = false;  // the buffer is wiped black after the copy
  // The copy covers what was drawn onto the drawing area before it.
  FArea.Clear();
  FLastKept = nullptr;
}

void TFigureRecord::DrawingAreaWiped() {
  CarryPen(TFigureTarget::DrawingArea, FArea);
  FArea.Clear();
  FShown->Clear();
  FShownWidth = 0;
  FShownHeight = 0;
  FShownOnWhite = false;
  FLastKept = nullptr;
}

void TFigureRecord::BufferReplaced() {
  FBuffer->Clear();
  FBufferWhite = true;
  FPens[std::size_t(TFigureTarget::Buffer)] = TPen{};
  FLastKept = nullptr;
}

}  // namespace engine
