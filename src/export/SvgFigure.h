#pragma once
// The figure on the drawing area as an SVG document: its own points, not
// traced pixels, so that it scales to any size without loss.
//
// The picture is the drawing area's size, with a viewBox of the same, on a
// black background. First comes the buffer's last frame as the drawing area
// shows it: stretched from (0, 0)-(W, H) onto (17, 17)-(W, H), as the frame
// refresh copies it, with W and H the drawing area's size at that refresh;
// then the lines drawn straight onto the drawing area since. Each stretch is
// a polyline in the colour it was drawn in, its points the exact offsets from
// the run's centre in drawing-area pixels (written so that reading them back
// gives the very same numbers), placed by a translation to that centre's
// pixel; markers are small yellow circles. The hidden stretch (black lines)
// is left out, its markers are not. A frame shown from a new buffer, which is
// white until its first showing, is on a white rectangle the buffer's size,
// and its black lines are kept.

#include <string>

#include "engine/FigureRecord.h"

namespace figure_export {

class TSvgFigure {
 public:
  // `width` x `height`: the drawing area's size now.
  static std::string Document(const engine::TFigureRecord& record, int width, int height);
};

}  // namespace figure_export
