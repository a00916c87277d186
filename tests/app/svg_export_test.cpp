// The figure exported as vectors (Ctrl+Shift+S), read back from the file the
// save dialog wrote.
//
// Each case plays a figure on the smallest drawing area, follows the run pass
// by pass (ScriptedRun.h), presses the key after the run or during it, and
// reads the SVG with Qt's XML reader. It checks first what a person would
// look for: a document the drawing area's size with a matching viewBox on a
// black background; in buffered mode the last frame shown, placed as the frame
// refresh copies it ((0, 0)-(W, H) onto (17, 17)-(W, H)) and cut off where the
// buffer ends, in direct mode the frame drawn so far; lime and blue polylines,
// the hidden stretch (points 101 to 299 of a buffered frame, drawn black)
// left out, yellow circles at the markers; no transform and no clip path, and
// every number to a thousandth of a pixel. Then every line of the document is
// compared with a replay of the run: the points worked out from the engine's
// arithmetic alone, the frame refreshes, the two modes, each target's pen.
// Each coordinate in the document is the unrounded point placed on the
// drawing area, within half a thousandth of a pixel; the points rounded as the
// loop rounds them (at the drawing area's width) are the pixels the lines
// were drawn between, and those pixels are checked on the drawing area, and
// on the buffer as it was just before it was shown.
//
// Renderers draw the file: Qt's SVG picture reader in every case, and, as
// programs of their own, rsvg-convert and ImageMagick's own SVG renderer;
// each drawing must show the figure where the drawing area shows it. Last,
// documents written from a few kept points alone, worked out by hand.

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "DialogAnswer.h"
#include "RowNames.h"
#include "ScriptedRun.h"
#include "driver/ErrorReports.h"
#include "driver/Events.h"
#include "export/SvgFigure.h"

using namespace platform;
using namespace testing_support;
using namespace std::chrono_literals;

namespace {

using testing_support::PrintTo;

constexpr Qt::KeyboardModifiers kExportModifiers = Qt::ControlModifier | Qt::ShiftModifier;

// How far a written coordinate may lie from the exact one: half a thousandth
// of a pixel, and a little for the sums that place it.
constexpr double kHalfThousandth = 0.0005 + 1e-9;

// ---------------------------------------------------------------------------
// Reading the document.

// A place on the drawing area, or in a picture's own pixels, where the pixel
// (x, y) covers x..x+1.
struct TSpot {
  double X = 0;
  double Y = 0;
};

// x' = Sx * x + Tx, y' = Sy * y + Ty.
struct TAffine {
  double Sx = 1;
  double Sy = 1;
  double Tx = 0;
  double Ty = 0;
  TSpot Of(const TSpot& s) const { return TSpot{Sx * s.X + Tx, Sy * s.Y + Ty}; }
  TSpot Back(const TSpot& s) const { return TSpot{(s.X - Tx) / Sx, (s.Y - Ty) / Sy}; }
};

std::optional<double> Number(QStringView text) {
  const std::string digits = text.toString().toStdString();
  double value = 0;
  const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (result.ec != std::errc{} || result.ptr != digits.data() + digits.size()) return std::nullopt;
  return value;
}

// A coordinate to the thousandth: at most three decimals, the last not a
// zero, no leading zeros, no "-0".
bool InThousandths(QStringView text) {
  static const QRegularExpression form(R"(^-?(0|[1-9][0-9]*)(\.[0-9]{0,2}[1-9])?$)");
  return form.match(text).hasMatch() && text != u"-0";
}

// A polyline, a circle or a rectangle.
struct TShape {
  QString Section;  // the id of the enclosing group that has one
  QString Stroke;
  QString Fill;
  QString Radius;
  QString X, Y, Width, Height;  // a rectangle's
  std::vector<TSpot> Points;    // a polyline's points, a circle's centre
};

struct TSvgRead {
  QString Error;
  QString Width, Height, ViewBox;
  // The first element drawn: it lies beneath all others.
  QString FirstDrawn;
  QString FirstFill, FirstX, FirstY, FirstWidth, FirstHeight;
  int ClipPaths = 0;   // clipPath elements
  int Clipped = 0;     // elements with a clip-path
  int Transforms = 0;  // elements with a transform
  int Numbers = 0;     // coordinates read
  QString NotInThousandths;  // the first coordinate that is not
  std::vector<TShape> Polylines;
  std::vector<TShape> Circles;
  std::vector<TShape> Rects;  // besides the background

  std::vector<const TShape*> In(const std::vector<TShape>& shapes, const QString& section) const {
    std::vector<const TShape*> found;
    for (const TShape& shape : shapes)
      if (shape.Section == section) found.push_back(&shape);
    return found;
  }
  std::optional<double> Coordinate(QStringView text) {
    ++Numbers;
    if (!InThousandths(text) && NotInThousandths.isEmpty()) NotInThousandths = text.toString();
    return Number(text);
  }
};

bool ParsePoints(TSvgRead& svg, const QString& text, std::vector<TSpot>& points) {
  for (const QString& pair : text.split(' ', Qt::SkipEmptyParts)) {
    const QStringList xy = pair.split(',');
    if (xy.size() != 2) return false;
    const auto x = svg.Coordinate(xy[0]);
    const auto y = svg.Coordinate(xy[1]);
    if (!x || !y) return false;
    points.push_back(TSpot{*x, *y});
  }
  return true;
}

TSvgRead ReadSvg(const QByteArray& document) {
  TSvgRead svg;
  QXmlStreamReader reader(document);
  std::vector<QString> groups;  // the ids of the groups the reader is in
  int inDefinitions = 0;
  auto fail = [&](const QString& why) {
    if (svg.Error.isEmpty()) svg.Error = why + " at line " + QString::number(reader.lineNumber());
  };
  while (!reader.atEnd()) {
    const auto token = reader.readNext();
    if (token == QXmlStreamReader::EndElement) {
      if (reader.name() == u"g") groups.pop_back();
      if (reader.name() == u"defs" || reader.name() == u"clipPath") --inDefinitions;
      continue;
    }
    if (token != QXmlStreamReader::StartElement) continue;
    const QXmlStreamAttributes a = reader.attributes();
    const auto name = reader.name();
    svg.Transforms += a.hasAttribute("transform");
    svg.Clipped += a.hasAttribute("clip-path");
    if (name == u"svg") {
      svg.Width = a.value("width").toString();
      svg.Height = a.value("height").toString();
      svg.ViewBox = a.value("viewBox").toString();
      if (reader.namespaceUri() != u"http://www.w3.org/2000/svg") fail("not in the SVG namespace");
    } else if (name == u"defs") {
      ++inDefinitions;
    } else if (name == u"clipPath") {
      ++inDefinitions;
      ++svg.ClipPaths;
    } else if (name == u"g") {
      groups.push_back(a.value("id").toString());
    } else if (inDefinitions > 0) {
      continue;
    } else if (name == u"polyline" || name == u"circle" || name == u"rect" || name == u"path" || name == u"line") {
      if (svg.FirstDrawn.isEmpty()) {
        svg.FirstDrawn = name.toString();
        svg.FirstFill = a.value("fill").toString();
        svg.FirstX = a.value("x").toString();
        svg.FirstY = a.value("y").toString();
        svg.FirstWidth = a.value("width").toString();
        svg.FirstHeight = a.value("height").toString();
        if (!groups.empty()) fail("the background is in a group");
        continue;
      }
      TShape shape;
      for (const QString& id : groups)
        if (!id.isEmpty()) shape.Section = id;
      shape.Stroke = a.value("stroke").toString();
      shape.Fill = a.value("fill").toString();
      if (name == u"polyline") {
        if (!ParsePoints(svg, a.value("points").toString(), shape.Points)) fail("points that do not read");
        svg.Polylines.push_back(shape);
      } else if (name == u"circle") {
        const auto cx = svg.Coordinate(a.value("cx"));
        const auto cy = svg.Coordinate(a.value("cy"));
        if (!cx || !cy) fail("a circle without its centre");
        shape.Points.push_back(TSpot{cx.value_or(0), cy.value_or(0)});
        shape.Radius = a.value("r").toString();
        svg.Circles.push_back(shape);
      } else if (name == u"rect") {
        shape.X = a.value("x").toString();
        shape.Y = a.value("y").toString();
        shape.Width = a.value("width").toString();
        shape.Height = a.value("height").toString();
        for (const QString& number : {shape.X, shape.Y, shape.Width, shape.Height})
          if (!svg.Coordinate(number)) fail("a rectangle without its place");
        svg.Rects.push_back(shape);
      } else {
        fail("a " + name.toString() + " besides the background");
      }
    }
  }
  if (reader.hasError()) svg.Error = reader.errorString() + " at line " + QString::number(reader.lineNumber());
  return svg;
}

// ---------------------------------------------------------------------------
// The replay: what the drawing area shows after each pass, as lines between
// pixels, each ending at an unrounded point.

struct TLine {
  TColor Color;
  TPoint From;                                // the pen's pixel
  std::optional<engine::TExactOffset> FromExact;  // the unrounded point the pen stands on, when it is one of this run's
  engine::TExactOffset To;
  TPoint ToPixel;
};

struct TPicture {
  std::vector<TLine> Lines;
  std::vector<engine::TExactOffset> Markers;
  bool White = false;  // on a new buffer's white; wiped, black
  void Clear() { *this = TPicture{}; }
};

struct TPen {
  TPoint At;
  std::optional<engine::TExactOffset> Exact;
};

class TOnScreen {
 public:
  // `bufferWhite`: the buffer is a new one, white all over.
  TOnScreen(const TMainForm& form, TPoint centre, bool bufferWhite)
      : FCentre(centre),
        FAreaPen{form.pb->Canvas()->PenPos(), std::nullopt},
        FBufferPen{form.Buffer()->Canvas()->PenPos(), std::nullopt} {
    Buffer.White = bufferWhite;
  }

  TPicture Area;    // drawn onto the drawing area since it was last wiped or covered
  TPicture Shown;   // the buffer's last frame on the drawing area
  TPicture Buffer;  // in the buffer, not shown yet

  void Pass(const TLoopSettings& settings, const engine::TExactOffset& exact) {
    if (++FCounter >= kFramePoints) {
      FCounter = 0;
      if (settings.Direct) {
        Area.Clear();
        Shown.Clear();
      } else {
        Shown = Buffer;
        Buffer.Clear();
        Area.Clear();
      }
    }
    TPicture& picture = settings.Direct ? Area : Buffer;
    TPen& pen = settings.Direct ? FAreaPen : FBufferPen;
    const TPoint pixel{FCentre.X + engine::RoundHalfEven(exact.dx), FCentre.Y + engine::RoundHalfEven(exact.dy)};
    const bool hidden = FCounter >= 101 && FCounter <= 299;
    const TColor color = settings.Direct ? clBlue : hidden ? clBlack : clLime;
    if (FCounter != 0) picture.Lines.push_back(TLine{color, pen.At, pen.Exact, exact, pixel});
    pen = TPen{pixel, exact};
    if (settings.Points && FCounter % (101 - settings.MarkerSlider) == 0) picture.Markers.push_back(exact);
  }

 private:
  TPoint FCentre;
  TPen FAreaPen;
  TPen FBufferPen;
  int FCounter = kFramePoints - 1;  // a run opens with a frame refresh
};

// ---------------------------------------------------------------------------
// The document against the replay.

QString ColorName(TColor color) {
  if (color == clLime) return "#00ff00";
  if (color == clBlue) return "#0000ff";
  if (color == clBlack) return "#000000";
  return "?";
}

// The pixels a target held, copied.
struct TPixels {
  static constexpr TColor kOutside = 0xFF000000;  // no colour of the program's
  int Width = 0;
  int Height = 0;
  std::vector<TColor> Colors;
  explicit TPixels(const TCanvas& canvas)
      : Width(canvas.Surface().Width()), Height(canvas.Surface().Height()) {
    for (int y = 0; y < Height; ++y)
      for (int x = 0; x < Width; ++x) Colors.push_back(canvas.Pixel(x, y));
  }
  bool Inside(TPoint p) const { return p.X >= 0 && p.Y >= 0 && p.X < Width && p.Y < Height; }
  TColor At(TPoint p) const { return Inside(p) ? Colors[std::size_t(p.Y * Width + p.X)] : kOutside; }
  bool Near(TPoint p, std::initializer_list<TColor> colors, int radius) const {
    for (int y = p.Y - radius; y <= p.Y + radius; ++y)
      for (int x = p.X - radius; x <= p.X + radius; ++x)
        for (TColor color : colors)
          if (At(TPoint{x, y}) == color) return true;
    return false;
  }
};

// Where a section's picture lies on the drawing area: its pixels placed by
// `Map`, and, when it has one, cut off beyond (0, 0)-`Corner` of its own
// pixels (the buffer's edge).
struct TSectionPlace {
  TAffine Map;
  std::optional<TSpot> Corner;
};

// A point of the run in its picture's pixels: the centre pixel's middle and
// the offset, summed in the program's order.
TSpot SpotOf(TPoint centre, const engine::TExactOffset& offset) {
  return TSpot{double(centre.X) + 0.5 + offset.dx, double(centre.Y) + 0.5 + offset.dy};
}
TSpot MiddleOf(TPoint pixel) { return TSpot{pixel.X + 0.5, pixel.Y + 0.5}; }
TPoint PixelOf(TPoint centre, const engine::TExactOffset& offset) {
  return TPoint{centre.X + engine::RoundHalfEven(offset.dx), centre.Y + engine::RoundHalfEven(offset.dy)};
}

std::string Text(TPoint p) { return "(" + std::to_string(p.X) + ", " + std::to_string(p.Y) + ")"; }
std::string Text(const TSpot& s) {
  char text[64];
  std::snprintf(text, sizeof text, "(%.17g, %.17g)", s.X, s.Y);
  return text;
}

// The written coordinates lie within half a thousandth of a pixel of `exact`.
::testing::AssertionResult NearlyAt(const TSpot& written, const TSpot& exact, double tolerance = kHalfThousandth) {
  if (std::abs(written.X - exact.X) <= tolerance && std::abs(written.Y - exact.Y) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << Text(written) << " is not " << Text(exact);
}

// The written point, taken back to its picture's pixels, lies in `pixel`,
// or within half a thousandth of a pixel of its edge.
::testing::AssertionResult InPixel(const TSpot& written, const TAffine& map, TPoint pixel) {
  const TSpot back = map.Back(written);
  const TSpot middle = MiddleOf(pixel);
  if (std::abs(back.X - middle.X) <= 0.5 + kHalfThousandth / map.Sx &&
      std::abs(back.Y - middle.Y) <= 0.5 + kHalfThousandth / map.Sy)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << Text(written) << " is not on the pixel " << Text(pixel);
}

// The stretch t0..t1 of the line a-b within (0, 0)-corner; false when none is.
bool PartInside(const TSpot& a, const TSpot& b, const TSpot& corner, double& t0, double& t1) {
  t0 = 0;
  t1 = 1;
  for (const auto& [from, to, end] : {std::tuple{a.X, b.X, corner.X}, std::tuple{a.Y, b.Y, corner.Y}}) {
    if (from == to) {
      if (from < 0 || from > end) return false;
      continue;
    }
    const double atZero = (0 - from) / (to - from);
    const double atEnd = (end - from) / (to - from);
    t0 = std::max(t0, std::min(atZero, atEnd));
    t1 = std::min(t1, std::max(atZero, atEnd));
  }
  return t0 <= t1;
}

TSpot Along(const TSpot& a, const TSpot& b, double t) {
  return t == 0 ? a : t == 1 ? b : TSpot{a.X + t * (b.X - a.X), a.Y + t * (b.Y - a.Y)};
}

// One section of the document (the shown frame, or what was drawn on the
// drawing area since) against the replay's picture: the same lines, in the
// same order and colours, between the same pixels, to the same unrounded
// points placed on the drawing area; the lines that cross the buffer's edge
// cut there, those beyond it left out; the same markers, those that show.
void ExpectSection(const TSvgRead& svg, const QString& section, const TPicture& expected, TPoint centre,
                   const TSectionPlace& place, const TPixels* drawn) {
  SCOPED_TRACE(section.toStdString());
  // What shows of each line.
  struct TPiece {
    const TLine* Line;
    TSpot A, B;  // the line's ends, in the picture's pixels
    double T0, T1;
  };
  std::vector<TPiece> pieces;
  for (const TLine& line : expected.Lines) {
    if (line.Color == clBlack && !expected.White) continue;
    const TSpot a = line.FromExact ? SpotOf(centre, *line.FromExact) : MiddleOf(line.From);
    const TSpot b = SpotOf(centre, line.To);
    double t0 = 0;
    double t1 = 1;
    if (place.Corner && !PartInside(a, b, *place.Corner, t0, t1)) continue;
    pieces.push_back(TPiece{&line, a, b, t0, t1});
  }
  std::size_t next = 0;
  int checkedPixels = 0;
  for (const TShape* polyline : svg.In(svg.Polylines, section)) {
    EXPECT_EQ(polyline->Fill, "none") << "a filled polyline covers the figure";
    ASSERT_GE(polyline->Points.size(), 2u) << "a polyline without a line";
    for (std::size_t i = 1; i < polyline->Points.size(); ++i, ++next) {
      ASSERT_LT(next, pieces.size()) << "more lines than the run drew, at point " << i << " of a polyline";
      const TPiece& piece = pieces[next];
      const TLine& line = *piece.Line;
      const TSpot& from = polyline->Points[i - 1];
      const TSpot& to = polyline->Points[i];
      ASSERT_EQ(polyline->Stroke, ColorName(line.Color)) << "line " << next;
      // Where the pen stood before this run, the replay knows only its pixel,
      // and a cut of the line only roughly.
      const double cutTolerance = line.FromExact ? kHalfThousandth : 1.0;
      if (piece.T0 > 0) {
        ASSERT_EQ(i, 1u) << "line " << next << " comes from beyond the buffer's edge inside a polyline";
        ASSERT_TRUE(NearlyAt(from, place.Map.Of(Along(piece.A, piece.B, piece.T0)), cutTolerance))
            << "line " << next << ": not cut at the buffer's edge";
      } else {
        ASSERT_TRUE(InPixel(from, place.Map, line.From)) << "line " << next << " starts elsewhere";
        if (line.FromExact) {
          ASSERT_TRUE(NearlyAt(from, place.Map.Of(piece.A))) << "line " << next << ": its start rounded";
        }
      }
      if (piece.T1 < 1) {
        ASSERT_EQ(i + 1, polyline->Points.size()) << "line " << next << " goes on beyond the buffer's edge";
        ASSERT_TRUE(NearlyAt(to, place.Map.Of(Along(piece.A, piece.B, piece.T1)), cutTolerance))
            << "line " << next << ": not cut at the buffer's edge";
      } else {
        ASSERT_TRUE(NearlyAt(to, place.Map.Of(piece.B))) << "line " << next << ": not the unrounded point";
        ASSERT_TRUE(InPixel(to, place.Map, line.ToPixel)) << "line " << next;
      }
      // A line's first pixel is drawn (its last is the next one's first);
      // markers may lie on top, and lime of a later lap on the black of the
      // hidden stretch.
      if (drawn && line.From != line.ToPixel && drawn->Inside(line.From)) {
        ASSERT_TRUE(drawn->Near(line.From, {line.Color, clYellow, line.Color == clBlack ? clLime : line.Color}, 0))
            << "line " << next << " from " << Text(line.From) << " is not on the drawn target";
        ++checkedPixels;
      }
    }
  }
  EXPECT_EQ(next, pieces.size()) << "lines the run drew are missing";
  if (drawn && !pieces.empty()) {
    EXPECT_GT(checkedPixels, int(pieces.size()) / 4);
  }

  std::vector<engine::TExactOffset> markers;
  for (const engine::TExactOffset& marker : expected.Markers) {
    const TSpot spot = SpotOf(centre, marker);
    if (!place.Corner || (spot.X >= 0 && spot.Y >= 0 && spot.X <= place.Corner->X && spot.Y <= place.Corner->Y))
      markers.push_back(marker);
  }
  const auto circles = svg.In(svg.Circles, section);
  ASSERT_EQ(circles.size(), markers.size()) << "markers";
  for (std::size_t i = 0; i < circles.size(); ++i) {
    EXPECT_EQ(circles[i]->Stroke, "#ffff00") << "marker " << i;
    EXPECT_EQ(circles[i]->Radius, "1") << "marker " << i;
    ASSERT_TRUE(NearlyAt(circles[i]->Points[0], place.Map.Of(SpotOf(centre, markers[i])))) << "marker " << i;
    if (drawn) {
      EXPECT_TRUE(drawn->Near(PixelOf(centre, markers[i]), {clYellow}, 1)) << "marker " << i;
    }
  }
}

// ---------------------------------------------------------------------------
// A drawing of the file against the drawing area.

// What a rendered pixel shows. A renderer smooths the lines' edges into their
// background: a faint edge counts as neither.
constexpr TColor kMixed = 0xFE000000;  // no colour of the program's
TColor KindOf(QRgb rgb) {
  const int r = qRed(rgb), g = qGreen(rgb), b = qBlue(rgb);
  if (g - std::max(r, b) > 60) return clLime;
  if (b - std::max(r, g) > 60) return clBlue;
  if (std::min(r, g) - b > 60) return clYellow;
  if (std::min({r, g, b}) > 160) return clWhite;
  if (std::max({r, g, b}) < 64) return clBlack;
  return kMixed;
}

// The shown frame's pixels on the drawing area come from the buffer just
// before it was shown, placed by Map, where (0, 0)-Corner of it shows.
struct TCopied {
  const TPixels& Buffer;
  TSectionPlace Place;
};

// The drawing shows the figure where the drawing area shows it, within a
// pixel (and the width of its smoothed edge): each lime, blue, white (or,
// with markers, yellow) pixel there has its colour near it in the drawing,
// and the other way round; black where the drawing area is black away from
// the figure; and no black-out. The shrinking copy of the frame refresh
// leaves out whole rows and columns of the buffer, which the drawing shows:
// there a drawn pixel may stand for the buffer's pixel it comes from. With
// markers, a line and a marker may lie either way up: the document draws a
// stretch's markers over its lines, where on the screen later lines cross
// them. A new buffer's white may begin half a pixel further in, under a line
// along its edge (ImageMagick puts pixels' middles on whole coordinates).
void ExpectDrawnLikeTheArea(const QImage& drawing, const TPixels& area, bool markers, const TCopied* copied) {
  ASSERT_EQ(drawing.size(), QSize(area.Width, area.Height));
  const QImage rgb = drawing.convertToFormat(QImage::Format_RGB32);
  const std::vector<TColor> figureColors =
      markers ? std::vector<TColor>{clLime, clBlue, clWhite, clYellow} : std::vector<TColor>{clLime, clBlue, clWhite};
  auto inFigure = [&](TColor color) {
    return std::find(figureColors.begin(), figureColors.end(), color) != figureColors.end();
  };
  // The colours that may stand for `color` on the other side.
  auto standsFor = [&](TColor color, TColor other) {
    if (other == color) return true;
    if (!markers) return false;
    const bool line = color == clLime || color == clBlue;
    const bool otherLine = other == clLime || other == clBlue;
    return (line && other == clYellow) || (color == clYellow && otherLine);
  };
  auto drawnNear = [&](int x, int y, TColor color, int radius) {
    for (int dy = -radius; dy <= radius; ++dy)
      for (int dx = -radius; dx <= radius; ++dx)
        if (rgb.rect().contains(x + dx, y + dy) && standsFor(color, KindOf(rgb.pixel(x + dx, y + dy)))) return true;
    return false;
  };
  auto near = [&](const TPixels& pixels, TPoint p, int radius, const auto& matches) {
    for (int dy = -radius; dy <= radius; ++dy)
      for (int dx = -radius; dx <= radius; ++dx)
        if (matches(pixels.At(TPoint{p.X + dx, p.Y + dy}))) return true;
    return false;
  };
  // The buffer's pixel a pixel of the shown frame was copied from.
  std::optional<TSpot> copyCorner;
  if (copied) copyCorner = copied->Place.Map.Of(*copied->Place.Corner);
  auto sourceOf = [&](int x, int y) -> std::optional<TPoint> {
    if (!copied || x < 17 || y < 17 || x + 0.5 > copyCorner->X || y + 0.5 > copyCorner->Y) return std::nullopt;
    const TSpot source = copied->Place.Map.Back(TSpot{x + 0.5, y + 0.5});
    return TPoint{int(std::floor(source.X)), int(std::floor(source.Y))};
  };
  int figure = 0, missing = 0, drawnFigure = 0, stray = 0, background = 0, notBlack = 0;
  std::string firstMissing, firstStray, firstNotBlack;
  for (int y = 0; y < area.Height; ++y)
    for (int x = 0; x < area.Width; ++x) {
      const TColor onArea = area.At(TPoint{x, y});
      const TColor drawn = KindOf(rgb.pixel(x, y));
      const std::optional<TPoint> source = sourceOf(x, y);
      if (inFigure(onArea)) {
        ++figure;
        if (!drawnNear(x, y, onArea, onArea == clWhite ? 2 : 1) && missing++ == 0)
          firstMissing = Text(TPoint{x, y}) + " " + Hex(onArea);
      }
      if (inFigure(drawn)) {
        ++drawnFigure;
        auto same = [&](TColor color) { return standsFor(drawn, color); };
        if (!near(area, TPoint{x, y}, 2, same) && !(source && near(copied->Buffer, *source, 2, same)) &&
            stray++ == 0)
          firstStray = Text(TPoint{x, y}) + " " + Hex(drawn);
      }
      auto dark = [](TColor color) { return color == clBlack || color == TPixels::kOutside; };
      auto notDark = [&](TColor color) { return !dark(color); };
      if (!near(area, TPoint{x, y}, 3, notDark) && !(source && near(copied->Buffer, *source, 3, notDark))) {
        ++background;
        if (drawn != clBlack && notBlack++ == 0) firstNotBlack = Text(TPoint{x, y}) + " " + Hex(drawn);
      }
    }
  EXPECT_GT(figure, 50) << "too little of the figure on the drawing area to compare";
  EXPECT_GE(drawnFigure, figure / 2) << "a black-out: " << drawnFigure
                                     << " pixels drawn in the figure's colours, the drawing area has " << figure;
  EXPECT_EQ(missing, 0) << "of " << figure << " pixels of the figure, first at " << firstMissing;
  EXPECT_EQ(stray, 0) << "of " << drawnFigure << " pixels drawn in the figure's colours, first at " << firstStray;
  EXPECT_GT(background, 1000);
  EXPECT_EQ(notBlack, 0) << "of " << background << " pixels of background, first at " << firstNotBlack;
}

// ---------------------------------------------------------------------------
// The cases.

struct TExported {
  TSvgRead Svg;
  int Passes = 0;  // drawn when the key came
  const TScriptedRun* Run = nullptr;
  int BufferWidth = 0;
};

struct TExportCase {
  const char* Name;
  TLoopSettings Settings;
  int Passes;
  // Input during the run, each after the passes given.
  std::vector<std::pair<int, void (*)(TMainForm& form)>> Inputs;
  // The key comes during the run after these passes; after the run when 0.
  int ExportAt;
  // The marks a person would look for, worked out by hand.
  void (*Check)(const TExported& exported);
  engine::TPhases Phases{0, 0, 0, 0};  // before the run
};

std::vector<std::size_t> PointCounts(const TSvgRead& svg, const QString& section) {
  std::vector<std::size_t> counts;
  for (const TShape* polyline : svg.In(svg.Polylines, section)) counts.push_back(polyline->Points.size());
  return counts;
}

using Counts = std::vector<std::size_t>;

// A whole buffered frame shown: points 0..100 lime, 101..299 black (left
// out), then lime again from 299 (the start of the line to 300) to 19,999.
const Counts kShownFrame{101, 1 + kFramePoints - 300};

void ShownFrameOnly(const TExported& e) {
  EXPECT_EQ(PointCounts(e.Svg, "shown-frame"), kShownFrame);
  EXPECT_EQ(PointCounts(e.Svg, "drawn-on-area"), Counts{}) << "the buffer's second frame is not on the screen";
  EXPECT_TRUE(e.Svg.Circles.empty());
}

void ShownFrameWithMarkersEvery51(const TExported& e) {
  EXPECT_EQ(PointCounts(e.Svg, "shown-frame"), kShownFrame);
  // Points 0, 51, ..., 19,992 of the frame, those of the hidden stretch
  // (102, 153, 204, 255) included: drawn yellow, they show.
  EXPECT_EQ(e.Svg.Circles.size(), 19992u / 51 + 1);
}

void FrameSoFar(const TExported& e) {
  EXPECT_EQ(PointCounts(e.Svg, "shown-frame"), Counts{}) << "direct mode wiped the drawing area";
  EXPECT_EQ(PointCounts(e.Svg, "drawn-on-area"), Counts{std::size_t(e.Passes)});
}

void SecondFrameSoFarWithMarkersEvery26(const TExported& e) {
  const int points = e.Passes - kFramePoints;
  EXPECT_EQ(PointCounts(e.Svg, "shown-frame"), Counts{});
  EXPECT_EQ(PointCounts(e.Svg, "drawn-on-area"), Counts{std::size_t(points)}) << "the first frame was wiped";
  EXPECT_EQ(e.Svg.Circles.size(), std::size_t((points + 25) / 26));
}

// The circle of radius 43 flattened to 13 high by G3 at 30 from the change on
// (shrunk by (424 - 17) / 424 on the drawing area).
void ShownFrameFlattenedMidway(const TExported& e) {
  EXPECT_EQ(PointCounts(e.Svg, "shown-frame"), kShownFrame);
  const auto polylines = e.Svg.In(e.Svg.Polylines, "shown-frame");
  ASSERT_EQ(polylines.size(), 2u);
  ASSERT_EQ(e.Run->Changes.size(), 1u);
  const std::size_t changed = std::size_t(e.Run->Changes[0].first - 299);  // index of the first point after it
  const double scale = double(kAreaHeight - 17) / kAreaHeight;
  double top[2] = {kAreaHeight, kAreaHeight};
  double bottom[2] = {0, 0};
  const auto& points = polylines[1]->Points;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const std::size_t after = i < changed ? 0 : 1;
    top[after] = std::min(top[after], points[i].Y);
    bottom[after] = std::max(bottom[after], points[i].Y);
  }
  EXPECT_NEAR((bottom[0] - top[0]) / 2, scale * 1.4 * kAreaWidth / 6, 0.1);
  EXPECT_NEAR((bottom[1] - top[1]) / 2, scale * 0.3 * 1.4 * kAreaWidth / 6, 0.1);
}

// Direct, buffered from the first change, direct again from the second: the
// lines drawn into the buffer are not on the screen; back on the drawing
// area, the line from the last point drawn there goes on the same polyline.
void DirectStretchesAroundABufferedOne(const TExported& e) {
  ASSERT_EQ(e.Run->Changes.size(), 2u);
  const int toBuffer = e.Run->Changes[0].first;
  const int toArea = e.Run->Changes[1].first;
  EXPECT_EQ(PointCounts(e.Svg, "drawn-on-area"), Counts{std::size_t(toBuffer + e.Passes - toArea)});
  EXPECT_EQ(PointCounts(e.Svg, "shown-frame"), Counts{});
}

// Flicker down during the second frame: the first frame as it was shown, and
// the blue lines drawn over it since, the first from where the drawing
// area's pen stood.
void DirectOverTheShownFrame(const TExported& e) {
  ASSERT_EQ(e.Run->Changes.size(), 1u);
  EXPECT_EQ(PointCounts(e.Svg, "shown-frame"), kShownFrame);
  EXPECT_EQ(PointCounts(e.Svg, "drawn-on-area"), Counts{std::size_t(1 + e.Passes - e.Run->Changes[0].first)});
}

// The buffer is wiped only when a frame ends in buffered mode: half a frame
// drawn into it, the frame ended in direct mode, and three quarters of the
// next frame drawn into it again, it shows all of them together, more lines
// than a frame has: the second lime stretch goes on, from the buffer's pen,
// with the next frame's.
void BufferGatheredOverTwoFrames(const TExported& e) {
  ASSERT_EQ(e.Run->Changes.size(), 2u);
  const int toBuffer = e.Run->Changes[1].first;
  EXPECT_EQ(PointCounts(e.Svg, "shown-frame"), (Counts{101, std::size_t(1 + 10000 - 300 + 2 * kFramePoints - toBuffer)}));
  EXPECT_EQ(PointCounts(e.Svg, "drawn-on-area"), Counts{});
}

// The first refresh of a run shows the buffer as it was: a new one is white.
void NewBufferShown(const TExported& e) {
  EXPECT_EQ(PointCounts(e.Svg, "shown-frame"), Counts{});
  EXPECT_EQ(PointCounts(e.Svg, "drawn-on-area"), Counts{});
  EXPECT_EQ(e.Svg.Rects.size(), 1u);
}

// Begun in direct mode, the frame goes on in the new buffer, which is white:
// the first line from the buffer's pen, and the hidden stretch, black on the
// white, kept.
void DrawnOnTheNewBuffersWhite(const TExported& e) {
  ASSERT_EQ(e.Run->Changes.size(), 1u);
  const int toBuffer = e.Run->Changes[0].first;
  ASSERT_LT(toBuffer, 100);
  EXPECT_EQ(PointCounts(e.Svg, "shown-frame"), (Counts{std::size_t(1 + 101 - toBuffer), 1 + 199, 1 + 19700}));
  const auto polylines = e.Svg.In(e.Svg.Polylines, "shown-frame");
  ASSERT_EQ(polylines.size(), 3u);
  EXPECT_EQ(polylines[1]->Stroke, "#000000");
  EXPECT_EQ(PointCounts(e.Svg, "drawn-on-area"), Counts{});
}

// The circle swayed sideways by Z4 crosses the buffer's right edge, inside
// the drawing area, again and again: each crossing ends a polyline there and
// the next begins there; no point lies beyond it, and the left of the figure
// is whole.
void CutAtTheBuffersEdge(const TExported& e) {
  const auto polylines = e.Svg.In(e.Svg.Polylines, "shown-frame");
  EXPECT_GT(polylines.size(), 10u);
  ASSERT_LT(e.BufferWidth, kAreaWidth - 5);
  const double edge = 17 + double(kAreaWidth - 17) / kAreaWidth * e.BufferWidth;
  int onTheEdge = 0;
  double left = kAreaWidth;
  for (const TShape* polyline : polylines)
    for (const TSpot& point : polyline->Points) {
      EXPECT_LE(point.X, edge + kHalfThousandth);
      onTheEdge += std::abs(point.X - edge) <= kHalfThousandth;
      left = std::min(left, point.X);
    }
  EXPECT_GE(onTheEdge, 2 * int(polylines.size()) - 4) << "ends of polylines elsewhere than on the edge";
  EXPECT_LT(left, 17 + 20) << "the left of the figure";
  EXPECT_EQ(PointCounts(e.Svg, "drawn-on-area"), Counts{});
}

void ClickFlicker(TMainForm& form) { driver::PostClick(form.ff); }
void FlattenByG3(TMainForm& form) {
  driver::Queue([&form] { form.sG3->SetValue(30); });
}
void SlowZ1(TMainForm& form) {
  driver::Queue([&form] { form.S1->SetValue(2000); });
}

// X = sin(Z1) + sin(Z4), Y = cos(Z1), Z2 and Z3 standing at a quarter turn:
// the circle of radius 43, swaying 43 pixels to either side.
TLoopSettings SwayingCircle() {
  TLoopSettings settings;
  settings.Gains = {100, 100, 100, 0};
  return settings;
}
constexpr double kQuarterTurn = 1.5707963267948966;

const TExportCase kExportCases[] = {
    {"BufferedLastFrameShown", Circle(), kFramePoints + 100, {}, 0, ShownFrameOnly},
    {"BufferedWithMarkers", WithMarkers(Circle(), 50), kFramePoints + 100, {}, 0, ShownFrameWithMarkersEvery51},
    {"BufferedFrameCutByAGain", Circle(), kFramePoints + 100, {{5000, FlattenByG3}}, 0, ShownFrameFlattenedMidway},
    {"BufferedFrameCutAtTheBuffersEdge", SwayingCircle(), kFramePoints + 100, {}, 0, CutAtTheBuffersEdge,
     {0, kQuarterTurn, kQuarterTurn, kQuarterTurn}},
    {"DirectFrameSoFar", Direct(Circle()), 400, {}, 0, FrameSoFar},
    {"DirectFrameCutByAStep", Direct(Circle()), 400, {{250, SlowZ1}}, 0, FrameSoFar},
    {"DirectSecondFrameWithMarkers", Direct(WithMarkers(Circle(), 75)), kFramePoints + 150, {}, 0,
     SecondFrameSoFarWithMarkersEvery26},
    {"DirectDuringTheRun", Direct(WithMarkers(Circle(), 90)), 500, {}, 300, FrameSoFar},
    {"FlickerUpAndDownMidFrame", Direct(Circle()), 260, {{60, ClickFlicker}, {200, ClickFlicker}}, 0,
     DirectStretchesAroundABufferedOne},
    {"FlickerDownOverTheShownFrame", Circle(), kFramePoints + 300, {{kFramePoints + 100, ClickFlicker}}, 0,
     DirectOverTheShownFrame},
    {"NewBufferShown", Circle(), 400, {}, 0, NewBufferShown},
    {"DirectThenIntoTheNewBuffer", Direct(Circle()), kFramePoints + 50, {{50, ClickFlicker}}, 0,
     DrawnOnTheNewBuffersWhite},
    {"BufferKeptAcrossADirectFrameEnd", Circle(), 2 * kFramePoints + 100,
     {{10000, ClickFlicker}, {kFramePoints + 5000, ClickFlicker}}, 0, BufferGatheredOverTwoFrames},
};

// A case played and exported: what the test looks at afterwards.
struct TPlayed {
  std::unique_ptr<TMainForm> Form;
  driver::ErrorReports Errors;
  QTemporaryDir Folder;
  QString Path;
  std::optional<TTrace> Trace;
  std::optional<TOnScreen> OnScreen;
  std::unique_ptr<TScriptedRun> Run;
  // The buffer just before each frame's end, for the one shown last; at 0,
  // the buffer just before its first frame is shown.
  std::map<int, TPixels> BufferAtFrameEnd;
  std::optional<TPixels> AreaAtExport;
  TExported Exported;
};

void Play(const TExportCase& row, TPlayed& p) {
  p.Form = SettledSmallForm();
  TMainForm& form = *p.Form;
  ApplySettings(form, row.Settings);
  form.SetPhase(row.Phases);
  p.Path = p.Folder.filePath("figure.svg");
  p.Trace.emplace(form);
  const TPixels bufferBeforeRun(*form.Buffer()->Canvas());
  const bool newBuffer = std::all_of(bufferBeforeRun.Colors.begin(), bufferBeforeRun.Colors.end(),
                                     [](TColor color) { return color == clWhite; });
  p.OnScreen.emplace(form, p.Trace->Centre(), newBuffer);
  p.Run = std::make_unique<TScriptedRun>(form);
  TScriptedRun& run = *p.Run;
  p.Exported.Run = &run;
  p.Exported.BufferWidth = form.Buffer()->Width();

  for (const auto& [passes, input] : row.Inputs) run.At(passes, [&form, input] { input(form); });
  p.BufferAtFrameEnd.emplace(0, bufferBeforeRun);
  for (int end = kFramePoints; end < row.Passes; end += kFramePoints)
    run.At(end, [&p, &form, end] { p.BufferAtFrameEnd.emplace(end, TPixels(*form.Buffer()->Canvas())); });
  std::unique_ptr<TDialogAnswer> answer;
  int passesWhileOpen = 0;
  if (row.ExportAt > 0) {
    answer = std::make_unique<TDialogAnswer>([&](QFileDialog& dialog) {
      p.Exported.Passes = run.PassesDone();
      p.AreaAtExport.emplace(*form.pb->Canvas());
      driver::PumpFor(100ms);
      passesWhileOpen = run.PassesDone() - p.Exported.Passes;
      ChooseFile(p.Path)(dialog);
    });
    run.At(row.ExportAt, [&] { driver::PostKey(form.Widget(), Qt::Key_S, kExportModifiers); });
  }
  ASSERT_NO_FATAL_FAILURE(run.PlayUntil(row.Passes));
  if (row.ExportAt == 0) {
    p.Exported.Passes = run.PassesDone();
    p.AreaAtExport.emplace(*form.pb->Canvas());
    answer = std::make_unique<TDialogAnswer>(ChooseFile(p.Path));
    ASSERT_NO_FATAL_FAILURE(PressAndAnswer(form, Qt::Key_S, kExportModifiers, *answer));
  }
  ASSERT_EQ(answer->Dialogs(), 1);
  ASSERT_TRUE(p.Errors.Messages().empty()) << p.Errors.Messages().front();
  if (row.ExportAt > 0) {
    EXPECT_EQ(passesWhileOpen, 0) << "the run drew while the dialog was open";
    ASSERT_GT(run.PassesDone(), p.Exported.Passes) << "the run went on after the dialog";
  }
  p.Trace->Follow(run);
  for (int pass = 1; pass <= p.Exported.Passes; ++pass)
    p.OnScreen->Pass(run.SettingsOfPass(pass), p.Trace->ExactOfPass(pass));
}

// The shown frame on the drawing area (W x H), from a buffer of bufferWidth x
// bufferHeight: (0, 0)-(W, H) stretched onto (17, 17)-(W, H), as the frame
// refresh copies it, and of that only what the buffer holds.
TSectionPlace ShownPlace(int width, int height, int bufferWidth, int bufferHeight) {
  return TSectionPlace{TAffine{double(width - 17) / width, double(height - 17) / height, 17, 17},
                       TSpot{double(std::min(bufferWidth, width)), double(std::min(bufferHeight, height))}};
}

// The buffer just before the frame shown last was shown, if one was.
const TPixels* BufferBeforeShown(const TPlayed& p) {
  const TPixels* buffer = nullptr;
  for (const auto& [end, pixels] : p.BufferAtFrameEnd)
    if (end < p.Exported.Passes && !p.Run->SettingsOfPass(end + 1).Direct) buffer = &pixels;
  return buffer;
}

// The shown frame as the frame refresh copied it, when the drawing area shows one.
std::optional<TCopied> CopiedFrame(const TPlayed& p) {
  const TPixels* buffer = BufferBeforeShown(p);
  if ((p.OnScreen->Shown.Lines.empty() && !p.OnScreen->Shown.White) || !buffer) return std::nullopt;
  const TMainForm& form = *p.Form;
  return TCopied{*buffer, ShownPlace(form.pb->Width(), form.pb->Height(), form.Buffer()->Width(),
                                     form.Buffer()->Height())};
}

class SvgExport : public ::testing::TestWithParam<TExportCase> {};

TEST_P(SvgExport, HoldsTheFigureOnTheScreenAsItsOwnPoints) {
  const TExportCase& row = GetParam();
  TPlayed played;
  ASSERT_NO_FATAL_FAILURE(Play(row, played));
  TMainForm& form = *played.Form;
  const TOnScreen& onScreen = *played.OnScreen;
  const TExported& exported = played.Exported;

  QFile file(played.Path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  played.Exported.Svg = ReadSvg(file.readAll());
  const TSvgRead& svg = exported.Svg;
  ASSERT_TRUE(svg.Error.isEmpty()) << svg.Error.toStdString();

  // The drawing area's size, scaling without loss, on black.
  const int width = form.pb->Width();
  const int height = form.pb->Height();
  EXPECT_EQ(svg.Width, QString::number(width));
  EXPECT_EQ(svg.Height, QString::number(height));
  EXPECT_EQ(svg.ViewBox, QString("0 0 %1 %2").arg(width).arg(height));
  EXPECT_EQ(svg.FirstDrawn, "rect");
  EXPECT_EQ(svg.FirstFill, "#000000");
  EXPECT_EQ((QStringList{svg.FirstX, svg.FirstY, svg.FirstWidth, svg.FirstHeight}),
            (QStringList{"0", "0", QString::number(width), QString::number(height)}));
  // Read alike everywhere, and light.
  EXPECT_EQ(svg.Transforms, 0) << "renderers read a transform differently";
  EXPECT_EQ(svg.ClipPaths + svg.Clipped, 0) << "renderers read a clip path differently";
  EXPECT_GT(svg.Numbers, 0);
  EXPECT_TRUE(svg.NotInThousandths.isEmpty()) << "a coordinate not to the thousandth: "
                                              << svg.NotInThousandths.toStdString();
  row.Check(exported);

  for (const auto& shapes : {&svg.Polylines, &svg.Circles, &svg.Rects})
    for (const TShape& shape : *shapes) {
      EXPECT_TRUE(shape.Section == "shown-frame" || shape.Section == "drawn-on-area") << shape.Section.toStdString();
      if (!(shape.Section == "shown-frame" && onScreen.Shown.White)) {
        EXPECT_NE(shape.Stroke, "#000000") << "the hidden stretch is left out on black";
      }
    }
  const TSectionPlace shownPlace =
      ShownPlace(width, height, form.Buffer()->Width(), form.Buffer()->Height());
  // A frame shown from a new buffer is on its white, where the buffer shows.
  const auto whites = svg.In(svg.Rects, "shown-frame");
  EXPECT_TRUE(svg.In(svg.Rects, "drawn-on-area").empty());
  if (onScreen.Shown.White) {
    ASSERT_EQ(whites.size(), 1u) << "the new buffer's white";
    EXPECT_EQ(whites[0]->Fill, "#ffffff");
    EXPECT_EQ((QStringList{whites[0]->X, whites[0]->Y}), (QStringList{"17", "17"}));
    const TSpot corner = shownPlace.Map.Of(*shownPlace.Corner);
    EXPECT_TRUE(NearlyAt(TSpot{17 + *Number(whites[0]->Width), 17 + *Number(whites[0]->Height)}, corner))
        << "the white is not the buffer's";
  } else {
    EXPECT_TRUE(whites.empty());
  }
  const TPixels* bufferBeforeShown = BufferBeforeShown(played);
  if (!onScreen.Shown.Lines.empty() || onScreen.Shown.White) {
    ASSERT_NE(bufferBeforeShown, nullptr);
  }
  ExpectSection(svg, "shown-frame", onScreen.Shown, played.Trace->Centre(), shownPlace, bufferBeforeShown);
  ExpectSection(svg, "drawn-on-area", onScreen.Area, played.Trace->Centre(), TSectionPlace{},
                &*played.AreaAtExport);

  // A renderer (Qt's SVG picture reader) draws the figure where the drawing
  // area shows it.
  const QImage rendered = QImage(played.Path, "SVG");
  if (rendered.isNull()) {
    ADD_FAILURE() << "Qt's SVG picture reader cannot read the file";
  } else {
    const std::optional<TCopied> copied = CopiedFrame(played);
    ExpectDrawnLikeTheArea(rendered, *played.AreaAtExport, row.Settings.Points, copied ? &*copied : nullptr);
  }

  // The document's placing of the shown frame is the frame refresh's: every
  // lime or white pixel on the drawing area (only the refresh puts those
  // there) comes from a pixel of that colour in the buffer where the
  // document places it. (The other way round, a shrinking copy leaves out
  // whole rows and columns.)
  const auto shown = svg.In(svg.Polylines, "shown-frame");
  if (!shown.empty() || !whites.empty()) {
    ASSERT_NE(bufferBeforeShown, nullptr) << "a shown frame where no frame was shown";
    const TAffine& outer = shownPlace.Map;
    int copied = 0;
    int unexplained = 0;
    for (int y = 17; y < height; ++y)
      for (int x = 17; x < width; ++x) {
        const TColor color = played.AreaAtExport->At(TPoint{x, y});
        if (color != clLime && color != clWhite) continue;
        ++copied;
        const TSpot source = outer.Back(TSpot{x + 0.5, y + 0.5});
        unexplained += !bufferBeforeShown->Near(TPoint{int(std::floor(source.X)), int(std::floor(source.Y))},
                                                {color}, 1);
      }
    EXPECT_GT(copied, 200);
    EXPECT_EQ(unexplained, 0) << "of " << copied << " lime and white pixels on the drawing area";
  }
}

INSTANTIATE_TEST_SUITE_P(Frames, SvgExport, ::testing::ValuesIn(kExportCases), testing_support::RowName());

// ---------------------------------------------------------------------------
// Other renderers, run as programs: each draws the file into a PNG picture.

struct TRenderer {
  const char* Name;
  const char* Program;
  const char* Package;  // the Debian package(s) that bring it
  QStringList (*Arguments)(const QString& svg, const QString& png);
  // Empty when the program draws SVG; otherwise why it cannot.
  QString (*Unable)(const QString& program);
};

QString AlwaysAble(const QString&) { return {}; }

// ImageMagick draws SVG itself only with its SVG coder, which also brings its
// own renderer, MSVG; without it, `convert` hands the file to rsvg-convert.
QString WithoutOwnRenderer(const QString& program) {
  QProcess formats;
  formats.start(program, {"-list", "format"});
  if (!formats.waitForFinished(30000)) return "`convert -list format` did not finish";
  static const QRegularExpression msvg(R"(^\s*MSVG\s)", QRegularExpression::MultilineOption);
  if (!msvg.match(QString::fromUtf8(formats.readAllStandardOutput())).hasMatch())
    return "ImageMagick's convert has no SVG renderer of its own (MSVG; Debian package libmagickcore-6.q16-6-extra)";
  return {};
}

const TRenderer kRenderers[] = {
    {"RsvgConvert", "rsvg-convert", "librsvg2-bin",
     [](const QString& svg, const QString& png) { return QStringList{"-o", png, svg}; }, AlwaysAble},
    {"ImageMagick", "convert", "imagemagick, libmagickcore-6.q16-6-extra",
     [](const QString& svg, const QString& png) { return QStringList{"msvg:" + svg, "png:" + png}; },
     WithoutOwnRenderer},
};

class SvgRendering : public ::testing::TestWithParam<std::tuple<TExportCase, TRenderer>> {};

TEST_P(SvgRendering, DrawsTheFigureWhereTheDrawingAreaShowsIt) {
  const auto& [row, renderer] = GetParam();
  const QString program = QStandardPaths::findExecutable(renderer.Program);
  if (program.isEmpty())
    GTEST_SKIP() << renderer.Program << " is not installed (Debian package " << renderer.Package << ")";
  if (const QString why = renderer.Unable(program); !why.isEmpty()) GTEST_SKIP() << why.toStdString();

  TPlayed played;
  ASSERT_NO_FATAL_FAILURE(Play(row, played));
  const QString png = played.Folder.filePath("figure.png");
  QProcess drawing;
  drawing.start(program, renderer.Arguments(played.Path, png));
  ASSERT_TRUE(drawing.waitForFinished(60000)) << renderer.Program << " did not finish";
  ASSERT_EQ(drawing.exitStatus(), QProcess::NormalExit);
  ASSERT_EQ(drawing.exitCode(), 0) << drawing.readAllStandardError().toStdString();
  const QImage drawn(png, "PNG");
  ASSERT_FALSE(drawn.isNull()) << renderer.Program << " wrote no picture";
  const std::optional<TCopied> copied = CopiedFrame(played);
  ExpectDrawnLikeTheArea(drawn, *played.AreaAtExport, row.Settings.Points, copied ? &*copied : nullptr);
}

INSTANTIATE_TEST_SUITE_P(Frames, SvgRendering,
                         ::testing::Combine(::testing::ValuesIn(kExportCases), ::testing::ValuesIn(kRenderers)),
                         testing_support::RowName());

// ---------------------------------------------------------------------------
// The document from kept points alone, without a window: its numbers, and the
// shown frame placed on the drawing area and cut off where the buffer ends,
// worked out by hand.

using engine::TFigureRecord;
using engine::TFigureTarget;

// What one section of the document holds, in order: each polyline's points,
// each circle's centre, each rectangle's place and size.
struct TSection {
  std::vector<std::string> Polylines;
  std::vector<std::string> Circles;
  std::vector<std::string> Rects;
};

TSection SectionOf(const std::string& document, const std::string& id) {
  TSection section;
  const std::size_t open = document.find("<g id=\"" + id + "\">");
  if (open == std::string::npos) return section;
  const std::string inside = document.substr(open, document.find("</g>", open) - open);
  static const std::regex polyline(R"re(<polyline [^>]*points="([^"]*)")re");
  static const std::regex circle(R"re(<circle cx="([^"]*)" cy="([^"]*)")re");
  static const std::regex rect(R"re(<rect x="([^"]*)" y="([^"]*)" width="([^"]*)" height="([^"]*)")re");
  for (std::sregex_iterator m(inside.begin(), inside.end(), polyline), end; m != end; ++m)
    section.Polylines.push_back((*m)[1]);
  for (std::sregex_iterator m(inside.begin(), inside.end(), circle), end; m != end; ++m)
    section.Circles.push_back((*m)[1].str() + "," + (*m)[2].str());
  for (std::sregex_iterator m(inside.begin(), inside.end(), rect), end; m != end; ++m)
    section.Rects.push_back((*m)[1].str() + "," + (*m)[2].str() + "," + (*m)[3].str() + "," + (*m)[4].str());
  return section;
}

// A point given in its picture's pixels (the centre pixel (20, 20) has its
// middle at 20.5), kept as the loop keeps it: as the offset from the centre.
struct TPlace {
  double X;
  double Y;
  bool Marker = false;
};
constexpr int kCentre = 20;

// One stretch onto `target` through `points`, opened with a move.
void Draw(TFigureRecord& record, TFigureTarget target, const std::vector<TPlace>& points) {
  for (std::size_t i = 0; i < points.size(); ++i) {
    record.Line(target, platform::clLime, kCentre, kCentre, i == 0, platform::TPoint{0, 0},
                engine::TExactOffset{points[i].X - (kCentre + 0.5), points[i].Y - (kCentre + 0.5)});
    if (points[i].Marker) record.Marker();
  }
}

TEST(SvgFigure, WritesEachCoordinateToTheThousandthOfAPixel) {
  // The point (x, -x) and then (1, 2).
  struct TRow {
    double X;
    const char* Written;  // x, -x
  };
  const TRow rows[] = {
      {12.3456, "12.346,-12.346"}, {2.5, "2.5,-2.5"},         {3, "3,-3"},
      {100.1, "100.1,-100.1"},     {-7.25, "-7.25,7.25"},     {0.123, "0.123,-0.123"},
      {-0.05, "-0.05,0.05"},       {0.0004, "0,0"},           {-0.0006, "-0.001,0.001"},
      {0.9996, "1,-1"},            {-12.0004, "-12,12"},      {1234567.8916, "1234567.892,-1234567.892"},
      {0, "0,0"},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Written);
    TFigureRecord record;
    Draw(record, TFigureTarget::DrawingArea, {{row.X, -row.X}, {1, 2}});
    const std::string document = figure_export::TSvgFigure::Document(record, 68, 68);
    EXPECT_EQ(SectionOf(document, "drawn-on-area").Polylines,
              std::vector<std::string>{std::string(row.Written) + " 1,2"});
  }
}

// The lines drawn straight onto the drawing area are where they were drawn,
// beyond the buffer's edge too.
TEST(SvgFigure, LeavesTheLinesOnTheDrawingAreaWhereTheyWereDrawn) {
  TFigureRecord record;
  // A new buffer shown: its white, 40 x 40 of it.
  record.BufferShown(68, 68, 40, 40);
  Draw(record, TFigureTarget::DrawingArea, {{30, 20}, {50, 20, true}, {90, -3}});
  const std::string document = figure_export::TSvgFigure::Document(record, 68, 68);
  const TSection area = SectionOf(document, "drawn-on-area");
  EXPECT_EQ(area.Polylines, std::vector<std::string>{"30,20 50,20 90,-3"});
  EXPECT_EQ(area.Circles, std::vector<std::string>{"50,20"});
  EXPECT_EQ(SectionOf(document, "shown-frame").Rects, std::vector<std::string>{"17,17,30,30"});
}

// The shown frame on a drawing area of 68 x 68: the buffer's (0, 0)-(68, 68)
// stretched onto (17, 17)-(68, 68), by 0.75, so that x is shown at
// 17 + 0.75 x; of that only what the buffer holds shows.
TEST(SvgFigure, PlacesTheShownFrameAndCutsItAtTheBuffersEdge) {
  struct TRow {
    const char* Name;
    int BufferSize;  // the buffer's width and height
    std::vector<TPlace> Points;
    std::vector<std::string> Polylines;
    std::vector<std::string> Circles;
  };
  const TRow rows[] = {
      {"inside", 40, {{10, 10}, {30, 30}}, {"24.5,24.5 39.5,39.5"}, {}},
      {"out across the right edge", 40, {{30, 20}, {50, 20}}, {"39.5,32 47,32"}, {}},
      {"beyond the edge", 40, {{45, 10}, {60, 10}}, {}, {}},
      {"out and back in", 40, {{30, 20}, {50, 20}, {30, 30}}, {"39.5,32 47,32", "47,35.75 39.5,39.5"}, {}},
      {"out across the top", 40, {{10, 5}, {10, -5}}, {"24.5,20.75 24.5,17"}, {}},
      {"in from the left and out on the right", 40, {{-10, 20}, {50, 20}}, {"17,32 47,32"}, {}},
      {"along the edge", 40, {{40, 10}, {40, 30}}, {"47,24.5 47,39.5"}, {}},
      {"out at the corner, back in after a line beyond", 40, {{30, 30}, {50, 50}, {60, 60}, {35, 35}},
       {"39.5,39.5 47,47", "47,47 43.25,43.25"}, {}},
      {"markers beyond the edge left out", 40, {{10, 10, true}, {50, 20, true}, {30, 30, true}},
       {"24.5,24.5 47,30.125", "47,35.75 39.5,39.5"}, {"24.5,24.5", "39.5,39.5"}},
      {"a marker on the edge kept", 40, {{20, 20}, {40, 20, true}}, {"32,32 47,32"}, {"47,32"}},
      {"a buffer larger than the drawing area: cut at the area's edge", 100, {{60, 10}, {80, 10}},
       {"62,24.5 68,24.5"}, {}},
  };
  for (const bool newBuffer : {false, true}) {
    for (const TRow& row : rows) {
      SCOPED_TRACE(std::string(row.Name) + (newBuffer ? ", from a new buffer" : ""));
      TFigureRecord record;
      // The first showing wipes a new buffer's white.
      if (!newBuffer) record.BufferShown(68, 68, row.BufferSize, row.BufferSize);
      Draw(record, TFigureTarget::Buffer, row.Points);
      record.BufferShown(68, 68, row.BufferSize, row.BufferSize);
      const std::string document = figure_export::TSvgFigure::Document(record, 68, 68);
      const TSection shown = SectionOf(document, "shown-frame");
      EXPECT_EQ(shown.Polylines, row.Polylines);
      EXPECT_EQ(shown.Circles, row.Circles);
      const std::string white = row.BufferSize < 68 ? "17,17,30,30" : "17,17,51,51";
      EXPECT_EQ(shown.Rects, newBuffer ? std::vector<std::string>{white} : std::vector<std::string>{});
      EXPECT_EQ(document.find("transform"), std::string::npos);
      EXPECT_EQ(document.find("clip"), std::string::npos);
    }
  }
}

}  // namespace
