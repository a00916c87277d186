#pragma once
// The figure on the drawing area as an SVG document: its own points, not
// traced pixels, so that it scales to any size without loss.
//
// The picture is the drawing area's size, with a viewBox of the same, on a
// black background. First comes the buffer's last frame as the drawing area
// shows it: stretched from (0, 0)-(W, H) onto (17, 17)-(W, H), as the frame
// refresh copies it, with W and H the drawing area's size at that refresh,
// and cut off where the buffer ends; then the lines drawn straight onto the
// drawing area since. Each stretch is a polyline in the colour it was drawn
// in; markers are small yellow circles over it. The hidden stretch (black
// lines) is left out, its markers are not. A frame shown from a new buffer,
// which is white until its first showing, is on a white rectangle where the
// buffer shows, and its black lines are kept.
//
// Every coordinate is already on the drawing area, to a thousandth of a
// pixel: the point's exact offset from the run's centre, placed at that
// centre pixel's middle and, for the shown frame, stretched. The file has no
// transforms and no clip paths, which renderers read differently (one
// blacked out a clipped group inside a scaled one); lines that cross the
// buffer's edge are cut there, and what lies beyond is left out.

#include <string>

#include "engine/FigureRecord.h"

namespace figure_export {

class TSvgFigure {
 public:
  // `width` x `height`: the drawing area's size now.
  static std::string Document(const engine::TFigureRecord& record, int width, int height);
};

}  // namespace figure_export
