#pragma once
// The figure's own points, kept as the loop draws them, so that the figure on
// the screen can be written out as vectors: every point before its rounding to
// a pixel, in the colour and on the target it was drawn on, grouped into
// stretches. It follows the pictures the loop draws into: what is in the
// buffer now, what the drawing area shows of the buffer's last frame, and what
// was drawn straight onto the drawing area since it was last wiped.
//
// Keeping a point is a few stores into storage allocated once, so the loop
// does not slow down. A picture that gathers more points than a frame holds
// (the buffer, when a frame ends in direct mode between lines drawn into it,
// which the buffer then still shows) doubles its storage, up to sixteen
// frames' points; beyond that, or where the memory cannot be had, it keeps
// its first points and marks itself incomplete.

#include <cstdint>
#include <vector>

#include "engine/FrameRules.h"
#include "engine/Oscillators.h"
#include "raster/Color.h"
#include "raster/Types.h"

namespace engine {

enum class TFigureTarget : std::uint8_t { DrawingArea, Buffer };

// Consecutive lines onto one target in one colour around one centre: the line
// from the start to the first point, from each point to the next.
struct TFigureStretch {
  platform::TColor Color = platform::clBlack;
  int CenterX = 0;
  int CenterY = 0;
  bool HasStart = false;  // false: the stretch opens with a move to its first point
  TExactOffset Start;     // where the first line begins, relative to this centre
  int First = 0;          // index of the first point in the picture's points
  int Count = 0;
};

// What one picture (the buffer, or the drawing area) holds.
class TFigurePicture {
 public:
  explicit TFigurePicture(int capacity);

  const std::vector<TExactOffset>& Points() const { return FPoints; }
  int PointCount() const { return FCount; }
  const std::vector<TFigureStretch>& Stretches() const { return FStretches; }
  // Indices of the points that carry a marker, in drawing order.
  const std::vector<int>& Markers() const { return FMarkers; }
  // False when later points were dropped for want of storage.
  bool Complete() const { return FComplete; }
  bool Empty() const { return FCount == 0; }

  void Clear();

 private:
  friend class TFigureRecord;

  // Doubles the storage; false (and incomplete) where it may not or cannot.
  bool Grow();

  std::vector<TExactOffset> FPoints;  // FCount in use
  int FCapacity = 0;                  // FPoints.size(), kept as an int for the loop's test
  int FCount = 0;
  std::vector<TFigureStretch> FStretches;
  std::vector<int> FMarkers;
  bool FComplete = true;
};

class TFigureRecord {
 public:
  // Each picture's storage at first: a frame's points, and more for the runs
  // nested in it, which each end after at most one more point once a stop is
  // requested: twice that.
  static constexpr int kCapacity = kFramePoints + 2 * kMaxNestedRuns;

  TFigureRecord();

  bool Enabled() const { return FEnabled; }
  // Off, nothing is kept (and what was kept is dropped); for measuring the cost.
  void SetEnabled(bool enabled);

  // The line the loop is about to draw onto `target` with `color`: from the
  // target's pen position `from` (a pixel), or, with `moved`, from the point
  // itself after a move; to the point (centre + offset).
  void Line(TFigureTarget target, platform::TColor color, int centerX, int centerY, bool moved,
            platform::TPoint from, const TExactOffset& offset) {
    if (!FEnabled) return;
    TFigurePicture& picture = PictureOf(target);
    FLastKept = nullptr;
    if (picture.FCount >= picture.FCapacity) [[unlikely]] {
      if (!picture.Grow()) return;
    }
    // The last stretch goes on with the next line if it matches.
    if (!(!picture.FStretches.empty() && !moved && SameStretch(picture.FStretches.back(), color, centerX, centerY)))
        [[unlikely]]
      OpenStretch(target, color, centerX, centerY, moved, from);
    picture.FPoints[std::size_t(picture.FCount)] = offset;
    ++picture.FCount;
    ++picture.FStretches.back().Count;
    FLastKept = &picture;
  }
  // The point of the last line carries a marker.
  void Marker() {
    if (FLastKept) FLastKept->FMarkers.push_back(FLastKept->FCount - 1);
  }

  // The buffer (bufferWidth x bufferHeight) has been copied onto the drawing
  // area (width x height), stretched from (0, 0)-(width, height) onto
  // (kFrameInset, kFrameInset)-(width, height), and then wiped.
  void BufferShown(int width, int height, int bufferWidth, int bufferHeight);
  // The drawing area has been wiped to its background.
  void DrawingAreaWiped();
  // The buffer has been replaced by a new one.
  void BufferReplaced();

  // On the drawing area now: the buffer's last frame as it was shown (empty
  // when there is none), at the sizes it was shown with, and beneath the lines
  // drawn straight onto the drawing area since.
  const TFigurePicture& ShownFrame() const { return *FShown; }
  int ShownWidth() const { return FShownWidth; }
  int ShownHeight() const { return FShownHeight; }
  int ShownBufferWidth() const { return FShownBufferWidth; }
  int ShownBufferHeight() const { return FShownBufferHeight; }
  // The buffer's last frame was shown on a new buffer's white, which only its
  // first showing wipes black (a run that began in direct mode draws into it).
  bool ShownOnWhite() const { return FShownOnWhite; }
  const TFigurePicture& DrawnOnArea() const { return FArea; }
  // In the buffer now, not yet shown.
  const TFigurePicture& InBuffer() const { return *FBuffer; }

 private:
  static bool SameStretch(const TFigureStretch& stretch, platform::TColor color, int centerX, int centerY) {
    return stretch.Color == color && stretch.CenterX == centerX && stretch.CenterY == centerY;
  }
  TFigurePicture& PictureOf(TFigureTarget target) { return target == TFigureTarget::Buffer ? *FBuffer : FArea; }
  void OpenStretch(TFigureTarget target, platform::TColor color, int centerX, int centerY, bool moved,
                   platform::TPoint from);
  void CarryPen(TFigureTarget target, const TFigurePicture& picture);

  // The last point drawn onto each target, kept across a wipe of its picture,
  // since the target's pen stays where it was.
  struct TPen {
    bool Known = false;
    TExactOffset Offset;
    int CenterX = 0;
    int CenterY = 0;
  };

  bool FEnabled = true;
  TFigurePicture FArea;
  TFigurePicture FFrameA;
  TFigurePicture FFrameB;
  TFigurePicture* FBuffer = &FFrameA;
  TFigurePicture* FShown = &FFrameB;
  int FShownWidth = 0;
  int FShownHeight = 0;
  int FShownBufferWidth = 0;
  int FShownBufferHeight = 0;
  bool FBufferWhite = true;  // a new buffer, not shown yet
  bool FShownOnWhite = false;
  TPen FPens[2];
  TFigurePicture* FLastKept = nullptr;
};

}  // namespace engine
