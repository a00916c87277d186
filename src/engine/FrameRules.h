#pragma once
// The rules of a frame, in one place: the drawing loop, the points it keeps,
// the SVG export and the random figure's judgement all follow them.

namespace engine {

// Points between two refreshes of the picture.
constexpr int kFramePoints = 20000;

// Buffered mode shows its picture this many pixels right of and below its
// place on the drawing area, shrunk by as much to fit.
constexpr int kFrameInset = 17;

// In buffered mode the lines to the points numbered kHiddenStretchFirst to
// kHiddenStretchLast of every frame are drawn in black.
constexpr int kHiddenStretchFirst = 101;
constexpr int kHiddenStretchLast = 299;

// Runs nest, one per start during a run, up to this many; a start at the
// bound leaves the runs as they are. Each level holds a few pump frames on
// the stack, so the bound keeps the deepest nesting far from its end.
constexpr int kMaxNestedRuns = 32;

}  // namespace engine
