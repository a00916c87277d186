#include "SvgFigure.h"

#include <charconv>
#include <cstdio>

namespace figure_export {

namespace {

using engine::TExactOffset;
using engine::TFigurePicture;
using engine::TFigureStretch;
using engine::kFrameInset;

// The shortest text that reads back as the same double.
void AppendNumber(std::string& out, double value) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  out.append(text, result.ptr);
}

void AppendPoint(std::string& out, const TExactOffset& point) {
  AppendNumber(out, point.dx);
  out += ',';
  AppendNumber(out, point.dy);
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

void AppendPolyline(std::string& out, const TFigurePicture& picture, const TFigureStretch& stretch,
                    platform::TColor background) {
  const int pointCount = stretch.Count + (stretch.HasStart ? 1 : 0);
  if (Hidden(stretch, background) || pointCount < 2) return;
  out += "<polyline fill=\"none\" stroke=\"" + ColorText(stretch.Color) + "\" stroke-width=\"1\" points=\"";
  if (stretch.HasStart) {
    AppendPoint(out, stretch.Start);
    out += ' ';
  }
  for (int i = 0; i < stretch.Count; ++i) {
    if (i > 0) out += ' ';
    AppendPoint(out, picture.Points()[std::size_t(stretch.First + i)]);
  }
  out += "\"/>\n";
}

void AppendMarker(std::string& out, const TExactOffset& point) {
  out += "<circle cx=\"";
  AppendNumber(out, point.dx);
  out += "\" cy=\"";
  AppendNumber(out, point.dy);
  out += "\" r=\"1\" fill=\"none\" stroke=\"" + ColorText(platform::clYellow) + "\" stroke-width=\"1\"/>\n";
}

// Each stretch in a group placed at its centre's pixel; the pixel (x, y)
// covers x..x+1, so its middle is half a pixel further.
void AppendPicture(std::string& out, const TFigurePicture& picture, platform::TColor background) {
  const auto& markers = picture.Markers();
  std::size_t marker = 0;
  for (const TFigureStretch& stretch : picture.Stretches()) {
    out += "<g transform=\"translate(" + std::to_string(stretch.CenterX) + ".5 " + std::to_string(stretch.CenterY) +
           ".5)\">\n";
    AppendPolyline(out, picture, stretch, background);
    const int end = stretch.First + stretch.Count;
    for (; marker < markers.size() && markers[marker] < end; ++marker)
      AppendMarker(out, picture.Points()[std::size_t(markers[marker])]);
    out += "</g>\n";
  }
}

std::string Size(int width, int height) {
  return "width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) + "\"";
}

}  // namespace

std::string TSvgFigure::Document(const engine::TFigureRecord& record, int width, int height) {
  std::string out;
  out.reserve(1 << 20);
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" " + Size(width, height) + " viewBox=\"0 0 " +
         std::to_string(width) + " " + std::to_string(height) + "\">\n";
  out += "<rect x=\"0\" y=\"0\" " + Size(width, height) + " fill=\"#000000\"/>\n";
  const TFigurePicture& shown = record.ShownFrame();
  const bool onWhite = record.ShownOnWhite();
  if ((!shown.Empty() || onWhite) && record.ShownWidth() > 0 && record.ShownHeight() > 0) {
    std::string scale;
    AppendNumber(scale, double(record.ShownWidth() - kFrameInset) / record.ShownWidth());
    scale += ' ';
    AppendNumber(scale, double(record.ShownHeight() - kFrameInset) / record.ShownHeight());
    const std::string bufferSize = Size(record.ShownBufferWidth(), record.ShownBufferHeight());
    // Lines beyond the buffer's edge were cut off by the buffer.
    out += "<defs><clipPath id=\"buffer\"><rect x=\"0\" y=\"0\" " + bufferSize + "/></clipPath></defs>\n";
    out += "<g id=\"shown-frame\" transform=\"translate(" + std::to_string(kFrameInset) + " " +
           std::to_string(kFrameInset) + ") scale(" + scale + ")\">\n";
    out += "<g clip-path=\"url(#buffer)\">\n";
    // A new buffer's white, where nothing was drawn.
    if (onWhite) out += "<rect x=\"0\" y=\"0\" " + bufferSize + " fill=\"#ffffff\"/>\n";
    AppendPicture(out, shown, onWhite ? platform::clWhite : platform::clBlack);
    out += "</g>\n</g>\n";
  }
  out += "<g id=\"drawn-on-area\">\n";
  AppendPicture(out, record.DrawnOnArea(), platform::clBlack);
  out += "</g>\n</svg>\n";
  return out;
}

}  // namespace figure_export
