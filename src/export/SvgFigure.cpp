#include "SvgFigure.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string_view>

namespace figure_export {

namespace {

using engine::TExactOffset;
using engine::TFigurePicture;
using engine::TFigureStretch;
using engine::kFrameInset;

// A coordinate to the thousandth of a pixel: the nearest such number, its
// trailing zeros dropped ("12.5", "3"), never "-0".
void AppendCoordinate(std::string& out, double value) {
  // Fixed notation of the largest double: 309 digits, a sign, a point, three decimals.
  char text[400];
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 3);
  if (result.ec != std::errc{}) {
    out += '0';
    return;
  }
  const char* end = result.ptr;
  if (std::string_view(text, std::size_t(end - text)).find('.') != std::string_view::npos) {
    while (end[-1] == '0') --end;
    if (end[-1] == '.') --end;
  }
  const std::string_view digits(text, std::size_t(end - text));
  out += digits == "-0" ? std::string_view("0") : digits;
}

// A point in a picture's own pixels: the pixel (x, y) covers x..x+1.
struct TSpot {
  double X = 0;
  double Y = 0;
};

TSpot SpotOf(const TFigureStretch& stretch, const TExactOffset& offset) {
  return TSpot{stretch.CenterX + 0.5 + offset.dx, stretch.CenterY + 0.5 + offset.dy};
}

// Where a picture's pixels lie on the drawing area, x' = Left + ScaleX * x,
// and, when it is Cut, the piece of it that shows there: (0, 0)-(Right,
// Bottom) of its own pixels. The file cuts the lines at that edge itself
// instead of clipping, and needs no transform: every renderer draws it alike.
struct TPlacement {
  double Left = 0;
  double Top = 0;
  double ScaleX = 1;
  double ScaleY = 1;
  bool Cut = false;
  double Right = 0;
  double Bottom = 0;

  bool Shows(const TSpot& spot) const {
    return !Cut || (spot.X >= 0 && spot.X <= Right && spot.Y >= 0 && spot.Y <= Bottom);
  }
  // The stretch t0..t1 of the line a-b that shows (Liang and Barsky's cut);
  // false when none does. A line that shows whole gives exactly 0..1.
  bool Visible(const TSpot& a, const TSpot& b, double& t0, double& t1) const {
    t0 = 0;
    t1 = 1;
    if (!Cut) return true;
    const double from[2] = {a.X, a.Y};
    const double along[2] = {b.X - a.X, b.Y - a.Y};
    const double high[2] = {Right, Bottom};
    for (int k = 0; k < 2; ++k) {
      if (along[k] == 0) {
        if (from[k] < 0 || from[k] > high[k]) return false;
        continue;
      }
      double enter = (0 - from[k]) / along[k];
      double leave = (high[k] - from[k]) / along[k];
      if (enter > leave) std::swap(enter, leave);
      t0 = std::max(t0, enter);
      t1 = std::min(t1, leave);
      if (t0 > t1) return false;
    }
    return true;
  }
};

void AppendSpot(std::string& out, const TPlacement& place, const TSpot& spot) {
  AppendCoordinate(out, place.Left + place.ScaleX * spot.X);
  out += ',';
  AppendCoordinate(out, place.Top + place.ScaleY * spot.Y);
}

TSpot Between(const TSpot& a, const TSpot& b, double t) {
  if (t == 0) return a;
  if (t == 1) return b;
  return TSpot{a.X + t * (b.X - a.X), a.Y + t * (b.Y - a.Y)};
}

std::string ColorText(platform::TColor color) {
  const platform::TColor rgb = platform::ColorToRGB(color);
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", platform::GetRValue(rgb), platform::GetGValue(rgb),
                platform::GetBValue(rgb));
  return text;
}

// A line in the colour of the picture's background shows nothing, and the
// file leaves it out: the hidden stretch is black, and so is a frame's
// background but for the white of a new buffer.
bool Hidden(const TFigureStretch& stretch, platform::TColor background) {
  return platform::ColorToRGB(stretch.Color) == background;
}

// One polyline for the stretch, or one for each piece of it that shows where
// it crosses the edge of its picture.
void AppendPolylines(std::string& out, const TFigurePicture& picture, const TFigureStretch& stretch,
                     const TPlacement& place, platform::TColor background) {
  const int pointCount = stretch.Count + (stretch.HasStart ? 1 : 0);
  if (Hidden(stretch, background) || pointCount < 2) return;
  const std::string opening =
      "<polyline fill=\"none\" stroke=\"" + ColorText(stretch.Color) + "\" stroke-width=\"1\" points=\"";
  std::string piece;
  int piecePoints = 0;
  auto add = [&](const TSpot& spot) {
    if (piecePoints++ > 0) piece += ' ';
    AppendSpot(piece, place, spot);
  };
  auto close = [&] {
    if (piecePoints >= 2) {
      out += opening;
      out += piece;
      out += "\"/>\n";
    }
    piece.clear();
    piecePoints = 0;
  };
  const auto& points = picture.Points();
  TSpot from = SpotOf(stretch, stretch.HasStart ? stretch.Start : points[std::size_t(stretch.First)]);
  bool goesOn = false;  // the piece ends at `from`
  for (int i = stretch.HasStart ? 0 : 1; i < stretch.Count; ++i) {
    const TSpot to = SpotOf(stretch, points[std::size_t(stretch.First) + std::size_t(i)]);
    double t0 = 0;
    double t1 = 1;
    if (!place.Visible(from, to, t0, t1)) {
      close();
      goesOn = false;
    } else {
      if (t0 > 0 || !goesOn) {
        close();
        add(Between(from, to, t0));
      }
      add(Between(from, to, t1));
      goesOn = t1 == 1;
    }
    from = to;
  }
  close();
}

void AppendMarker(std::string& out, const TPlacement& place, const TSpot& spot) {
  out += "<circle cx=\"";
  AppendCoordinate(out, place.Left + place.ScaleX * spot.X);
  out += "\" cy=\"";
  AppendCoordinate(out, place.Top + place.ScaleY * spot.Y);
  out += "\" r=\"1\" fill=\"none\" stroke=\"" + ColorText(platform::clYellow) + "\" stroke-width=\"1\"/>\n";
}

// Each stretch, then its markers over it, those that show.
void AppendPicture(std::string& out, const TFigurePicture& picture, const TPlacement& place,
                   platform::TColor background) {
  const auto& markers = picture.Markers();
  std::size_t marker = 0;
  for (const TFigureStretch& stretch : picture.Stretches()) {
    AppendPolylines(out, picture, stretch, place, background);
    const int end = stretch.First + stretch.Count;
    for (; marker < markers.size() && markers[marker] < end; ++marker) {
      const TSpot spot = SpotOf(stretch, picture.Points()[std::size_t(markers[marker])]);
      if (place.Shows(spot)) AppendMarker(out, place, spot);
    }
  }
}

std::string Size(int width, int height) {
  return "width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) + "\"";
}

}  // namespace

std::string TSvgFigure::Document(const engine::TFigureRecord& record, int width, int height) {
  std::string out;
  out.reserve(1 << 19);
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" " + Size(width, height) + " viewBox=\"0 0 " +
         std::to_string(width) + " " + std::to_string(height) + "\">\n";
  out += "<rect x=\"0\" y=\"0\" " + Size(width, height) + " fill=\"#000000\"/>\n";
  const TFigurePicture& shown = record.ShownFrame();
  const bool onWhite = record.ShownOnWhite();
  const int shownWidth = record.ShownWidth();
  const int shownHeight = record.ShownHeight();
  if ((!shown.Empty() || onWhite) && shownWidth > kFrameInset && shownHeight > kFrameInset) {
    // The frame refresh's copy; what lay beyond the buffer's edge, or beyond
    // the piece of the buffer copied, does not show.
    TPlacement place;
    place.Left = kFrameInset;
    place.Top = kFrameInset;
    place.ScaleX = double(shownWidth - kFrameInset) / shownWidth;
    place.ScaleY = double(shownHeight - kFrameInset) / shownHeight;
    place.Cut = true;
    place.Right = std::max(0, std::min(record.ShownBufferWidth(), shownWidth));
    place.Bottom = std::max(0, std::min(record.ShownBufferHeight(), shownHeight));
    out += "<g id=\"shown-frame\">\n";
    // A new buffer's white, where nothing was drawn.
    if (onWhite) {
      out += "<rect x=\"" + std::to_string(kFrameInset) + "\" y=\"" + std::to_string(kFrameInset) + "\" width=\"";
      AppendCoordinate(out, place.ScaleX * place.Right);
      out += "\" height=\"";
      AppendCoordinate(out, place.ScaleY * place.Bottom);
      out += "\" fill=\"#ffffff\"/>\n";
    }
    AppendPicture(out, shown, place, onWhite ? platform::clWhite : platform::clBlack);
    out += "</g>\n";
  }
  out += "<g id=\"drawn-on-area\">\n";
  AppendPicture(out, record.DrawnOnArea(), TPlacement{}, platform::clBlack);
  out += "</g>\n</svg>\n";
  return out;
}

}  // namespace figure_export
