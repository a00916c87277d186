// The figure exported as vectors (Ctrl+Shift+S), read back from the file the
// save dialog wrote.
//
// Each case plays a figure on the smallest drawing area, follows the run pass
// by pass (ScriptedRun.h), presses the key after the run or during it, and
// reads the SVG with Qt's XML reader. It checks first what a person would
// look for: a document the drawing area's size with a matching viewBox on a
// black background; in buffered mode the last frame shown, placed as the frame
// refresh copies it ((0, 0)-(W, H) onto (17, 17)-(W, H)) and clipped to the
// buffer, in direct mode the frame drawn so far; lime and blue polylines, the
// hidden stretch (points 101 to 299 of a buffered frame, drawn black) left
// out, yellow circles at the markers. Then every line of the document is
// compared with a replay of the run: the points worked out from the
// engine's arithmetic alone, the frame refreshes, the two modes, each
// target's pen. The document's numbers are the unrounded points, to the last
// bit; rounded as the loop rounds them (at the drawing area's width), they
// are the pixels the lines were drawn between, and those pixels are checked
// on the drawing area, and on the buffer as it was just before it was shown.

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "DialogAnswer.h"
#include "ScriptedRun.h"

using namespace platform;
using namespace testing_support;

namespace {

constexpr Qt::KeyboardModifiers kExportModifiers = Qt::ControlModifier | Qt::ShiftModifier;

// ---------------------------------------------------------------------------
// Reading the document.

// x' = Sx * x + Tx, y' = Sy * y + Ty: the translations and scalings the
// document uses.
struct TAffine {
  double Sx = 1;
  double Sy = 1;
  double Tx = 0;
  double Ty = 0;
  // `inner` first, then this.
  TAffine After(const TAffine& inner) const {
    return TAffine{Sx * inner.Sx, Sy * inner.Sy, Sx * inner.Tx + Tx, Sy * inner.Ty + Ty};
  }
  bool Identity() const { return Sx == 1 && Sy == 1 && Tx == 0 && Ty == 0; }
};

std::optional<double> Number(QStringView text) {
  const std::string digits = text.toString().toStdString();
  double value = 0;
  const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (result.ec != std::errc{} || result.ptr != digits.data() + digits.size()) return std::nullopt;
  return value;
}

// A transform list of translate(tx [ty]) and scale(sx [sy]), applied right to left.
std::optional<TAffine> ParseTransform(const QString& text) {
  TAffine transform;
  static const QRegularExpression function(R"((\w+)\s*\(([^)]*)\))");
  auto matches = function.globalMatch(text);
  while (matches.hasNext()) {
    const auto match = matches.next();
    std::vector<double> arguments;
    for (const QString& argument : match.captured(2).split(QRegularExpression("[\\s,]+"), Qt::SkipEmptyParts)) {
      const auto value = Number(argument);
      if (!value) return std::nullopt;
      arguments.push_back(*value);
    }
    if (arguments.empty() || arguments.size() > 2) return std::nullopt;
    const double first = arguments[0];
    const double second = arguments.size() == 2 ? arguments[1] : match.captured(1) == "scale" ? first : 0.0;
    if (match.captured(1) == "translate")
      transform = transform.After(TAffine{1, 1, first, second});
    else if (match.captured(1) == "scale")
      transform = transform.After(TAffine{first, second, 0, 0});
    else
      return std::nullopt;
  }
  return transform;
}

// A polyline or a circle, with the groups it is in, outermost first.
struct TShape {
  QString Section;  // the id of the enclosing group that has one
  QString Clip;     // the clip-path of an enclosing group
  std::vector<TAffine> Groups;
  QString Stroke;
  QString Fill;
  QString Radius;
  QString Width, Height;                     // a rectangle's
  std::vector<engine::TExactOffset> Points;  // a polyline's points, a circle's centre
};

struct TSvgRead {
  QString Error;
  QString Width, Height, ViewBox;
  // The first element drawn: it lies beneath all others.
  QString FirstDrawn;
  QString FirstFill, FirstX, FirstY, FirstWidth, FirstHeight;
  QString ClipId, ClipWidth, ClipHeight;  // the one clip path, a rect
  std::vector<TShape> Polylines;
  std::vector<TShape> Circles;
  std::vector<TShape> Rects;  // besides the background

  std::vector<const TShape*> In(const std::vector<TShape>& shapes, const QString& section) const {
    std::vector<const TShape*> found;
    for (const TShape& shape : shapes)
      if (shape.Section == section) found.push_back(&shape);
    return found;
  }
};

bool ParsePoints(const QString& text, std::vector<engine::TExactOffset>& points) {
  for (const QString& pair : text.split(' ', Qt::SkipEmptyParts)) {
    const QStringList xy = pair.split(',');
    if (xy.size() != 2) return false;
    const auto x = Number(xy[0]);
    const auto y = Number(xy[1]);
    if (!x || !y) return false;
    points.push_back(engine::TExactOffset{*x, *y});
  }
  return true;
}

TSvgRead ReadSvg(const QByteArray& document) {
  TSvgRead svg;
  QXmlStreamReader reader(document);
  struct TGroup {
    TAffine Transform;
    QString Id;
    QString Clip;
  };
  std::vector<TGroup> groups;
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
    if (name == u"svg") {
      svg.Width = a.value("width").toString();
      svg.Height = a.value("height").toString();
      svg.ViewBox = a.value("viewBox").toString();
      if (reader.namespaceUri() != u"http://www.w3.org/2000/svg") fail("not in the SVG namespace");
    } else if (name == u"defs") {
      ++inDefinitions;
    } else if (name == u"clipPath") {
      ++inDefinitions;
      svg.ClipId = a.value("id").toString();
    } else if (name == u"g") {
      const auto transform = ParseTransform(a.value("transform").toString());
      if (!transform) fail("a transform of another kind: " + a.value("transform").toString());
      TGroup group{transform.value_or(TAffine{}), a.value("id").toString(), a.value("clip-path").toString()};
      groups.push_back(group);
    } else if (name == u"rect" && inDefinitions > 0) {
      svg.ClipWidth = a.value("width").toString();
      svg.ClipHeight = a.value("height").toString();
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
      for (const TGroup& group : groups) {
        shape.Groups.push_back(group.Transform);
        if (!group.Id.isEmpty()) shape.Section = group.Id;
        if (!group.Clip.isEmpty()) shape.Clip = group.Clip;
      }
      shape.Stroke = a.value("stroke").toString();
      shape.Fill = a.value("fill").toString();
      if (name == u"polyline") {
        if (!ParsePoints(a.value("points").toString(), shape.Points)) fail("points that do not read");
        svg.Polylines.push_back(shape);
      } else if (name == u"circle") {
        const auto cx = Number(a.value("cx"));
        const auto cy = Number(a.value("cy"));
        if (!cx || !cy) fail("a circle without its centre");
        shape.Points.push_back(engine::TExactOffset{cx.value_or(0), cy.value_or(0)});
        shape.Radius = a.value("r").toString();
        svg.Circles.push_back(shape);
      } else if (name == u"rect" && a.value("x") == u"0" && a.value("y") == u"0") {
        shape.Width = a.value("width").toString();
        shape.Height = a.value("height").toString();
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
  TColor At(TPoint p) const {
    return p.X >= 0 && p.Y >= 0 && p.X < Width && p.Y < Height ? Colors[std::size_t(p.Y * Width + p.X)] : kOutside;
  }
  bool Near(TPoint p, std::initializer_list<TColor> colors, int radius) const {
    for (int y = p.Y - radius; y <= p.Y + radius; ++y)
      for (int x = p.X - radius; x <= p.X + radius; ++x)
        for (TColor color : colors)
          if (At(TPoint{x, y}) == color) return true;
    return false;
  }
};

// A shape's place: the innermost group puts its offsets at a centre pixel's
// middle; the groups around it are `outer`.
struct TPlace {
  TPoint Centre;
  TAffine Outer;
};

::testing::AssertionResult PlaceOf(const TShape& shape, TPlace& place) {
  if (shape.Groups.empty()) return ::testing::AssertionFailure() << "a shape outside any group";
  const TAffine& own = shape.Groups.back();
  const double cx = own.Tx - 0.5;
  const double cy = own.Ty - 0.5;
  if (own.Sx != 1 || own.Sy != 1 || cx != std::floor(cx) || cy != std::floor(cy))
    return ::testing::AssertionFailure() << "a group that does not place offsets at a pixel's middle: " << own.Tx
                                         << " " << own.Ty;
  place.Centre = TPoint{int(cx), int(cy)};
  for (std::size_t i = 0; i + 1 < shape.Groups.size(); ++i) place.Outer = place.Outer.After(shape.Groups[i]);
  return ::testing::AssertionSuccess();
}

TPoint PixelOf(TPoint centre, const engine::TExactOffset& offset) {
  return TPoint{centre.X + engine::RoundHalfEven(offset.dx), centre.Y + engine::RoundHalfEven(offset.dy)};
}

std::string Text(TPoint p) { return "(" + std::to_string(p.X) + ", " + std::to_string(p.Y) + ")"; }
std::string Text(const engine::TExactOffset& o) {
  char text[64];
  std::snprintf(text, sizeof text, "(%.17g, %.17g)", o.dx, o.dy);
  return text;
}

// One section of the document (the shown frame, or what was drawn on the
// drawing area since) against the replay's picture: the same lines, in the
// same order and colours, between the same pixels, to the same unrounded
// points; the same markers. `outer` is where the section's groups must put it.
void ExpectSection(const TSvgRead& svg, const QString& section, const TPicture& expected, TPoint centre,
                   const std::function<void(const TAffine&)>& checkOuter, const TPixels* drawn) {
  SCOPED_TRACE(section.toStdString());
  std::vector<TLine> visible;
  for (const TLine& line : expected.Lines)
    if (line.Color != clBlack || expected.White) visible.push_back(line);
  std::size_t next = 0;
  int checkedPixels = 0;
  for (const TShape* polyline : svg.In(svg.Polylines, section)) {
    TPlace place;
    ASSERT_TRUE(PlaceOf(*polyline, place));
    checkOuter(place.Outer);
    EXPECT_EQ(Text(place.Centre), Text(centre)) << "the run's centre";
    EXPECT_EQ(polyline->Fill, "none") << "a filled polyline covers the figure";
    ASSERT_GE(polyline->Points.size(), 2u) << "a polyline without a line";
    for (std::size_t i = 1; i < polyline->Points.size(); ++i, ++next) {
      ASSERT_LT(next, visible.size()) << "more lines than the run drew, at point " << i << " of a polyline";
      const TLine& line = visible[next];
      const engine::TExactOffset& from = polyline->Points[i - 1];
      const engine::TExactOffset& to = polyline->Points[i];
      ASSERT_EQ(polyline->Stroke, ColorName(line.Color)) << "line " << next;
      ASSERT_EQ(Text(PixelOf(place.Centre, from)), Text(line.From)) << "line " << next << " starts elsewhere";
      if (line.FromExact) {
        ASSERT_EQ(Text(from), Text(*line.FromExact)) << "line " << next << ": its start rounded";
      }
      ASSERT_EQ(Text(to), Text(line.To)) << "line " << next << ": not the unrounded point";
      ASSERT_EQ(Text(PixelOf(place.Centre, to)), Text(line.ToPixel)) << "line " << next;
      // A line's first pixel is drawn (its last is the next one's first);
      // markers may lie on top, and lime of a later lap on the black of the
      // hidden stretch.
      if (drawn && line.From != line.ToPixel) {
        ASSERT_TRUE(drawn->Near(line.From, {line.Color, clYellow, line.Color == clBlack ? clLime : line.Color}, 0))
            << "line " << next << " from " << Text(line.From) << " is not on the drawn target";
        ++checkedPixels;
      }
    }
  }
  EXPECT_EQ(next, visible.size()) << "lines the run drew are missing";
  if (drawn && !visible.empty()) {
    EXPECT_GT(checkedPixels, int(visible.size()) / 4);
  }

  const auto circles = svg.In(svg.Circles, section);
  ASSERT_EQ(circles.size(), expected.Markers.size()) << "markers";
  for (std::size_t i = 0; i < circles.size(); ++i) {
    TPlace place;
    ASSERT_TRUE(PlaceOf(*circles[i], place));
    checkOuter(place.Outer);
    EXPECT_EQ(circles[i]->Stroke, "#ffff00") << "marker " << i;
    EXPECT_EQ(circles[i]->Radius, "1") << "marker " << i;
    ASSERT_EQ(Text(circles[i]->Points[0]), Text(expected.Markers[i])) << "marker " << i;
    if (drawn) {
      EXPECT_TRUE(drawn->Near(PixelOf(place.Centre, expected.Markers[i]), {clYellow}, 1)) << "marker " << i;
    }
  }
}

// ---------------------------------------------------------------------------
// The cases.

struct TExported {
  TSvgRead Svg;
  int Passes = 0;  // drawn when the key came
  const TScriptedRun* Run = nullptr;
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
};
void PrintTo(const TExportCase& row, std::ostream* out) { *out << row.Name; }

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

// The circle of radius 43 flattened to 13 high by G3 at 30 from the change on.
void ShownFrameFlattenedMidway(const TExported& e) {
  EXPECT_EQ(PointCounts(e.Svg, "shown-frame"), kShownFrame);
  const auto polylines = e.Svg.In(e.Svg.Polylines, "shown-frame");
  ASSERT_EQ(polylines.size(), 2u);
  ASSERT_EQ(e.Run->Changes.size(), 1u);
  const std::size_t changed = std::size_t(e.Run->Changes[0].first - 299);  // index of the first point after it
  double highBefore = 0;
  double highAfter = 0;
  const auto& points = polylines[1]->Points;
  for (std::size_t i = 0; i < points.size(); ++i) {
    double& high = i < changed ? highBefore : highAfter;
    high = std::max(high, std::abs(points[i].dy));
  }
  EXPECT_NEAR(highBefore, 1.4 * kAreaWidth / 6, 0.1);
  EXPECT_NEAR(highAfter, 0.3 * 1.4 * kAreaWidth / 6, 0.1);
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

void ClickFlicker(TMainForm& form) { PostClick(form.ff); }
void FlattenByG3(TMainForm& form) { Queue([&form] { form.sG3->SetValue(30); }); }
void SlowZ1(TMainForm& form) { Queue([&form] { form.S1->SetValue(2000); }); }

const TExportCase kExportCases[] = {
    {"BufferedLastFrameShown", Circle(), kFramePoints + 100, {}, 0, ShownFrameOnly},
    {"BufferedWithMarkers", WithMarkers(Circle(), 50), kFramePoints + 100, {}, 0, ShownFrameWithMarkersEvery51},
    {"BufferedFrameCutByAGain", Circle(), kFramePoints + 100, {{5000, FlattenByG3}}, 0, ShownFrameFlattenedMidway},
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

class SvgExport : public ::testing::TestWithParam<TExportCase> {};

TEST_P(SvgExport, HoldsTheFigureOnTheScreenAsItsOwnPoints) {
  const TExportCase& row = GetParam();
  auto form = SettledSmallForm();
  ApplySettings(*form, row.Settings);
  form->SetPhase({0, 0, 0, 0});
  ErrorReports errors;
  QTemporaryDir folder;
  const QString path = folder.filePath("figure.svg");
  TTrace trace(*form);
  const TPixels bufferBeforeRun(*form->Buffer()->Canvas());
  const bool newBuffer = std::all_of(bufferBeforeRun.Colors.begin(), bufferBeforeRun.Colors.end(),
                                     [](TColor color) { return color == clWhite; });
  TOnScreen onScreen(*form, trace.Centre(), newBuffer);
  TScriptedRun run(*form);
  TExported exported;
  exported.Run = &run;

  for (const auto& [passes, input] : row.Inputs) run.At(passes, [&form, input] { input(*form); });
  // The buffer just before its first frame is shown.
  // The buffer just before each frame's end, for the one shown last.
  std::map<int, TPixels> bufferAtFrameEnd{{0, bufferBeforeRun}};
  for (int end = kFramePoints; end < row.Passes; end += kFramePoints)
    run.At(end, [&, end] { bufferAtFrameEnd.emplace(end, TPixels(*form->Buffer()->Canvas())); });
  std::optional<TPixels> areaAtExport;
  std::unique_ptr<TDialogAnswer> answer;
  int passesWhileOpen = 0;
  if (row.ExportAt > 0) {
    answer = std::make_unique<TDialogAnswer>([&](QFileDialog& dialog) {
      exported.Passes = run.PassesDone();
      areaAtExport.emplace(*form->pb->Canvas());
      PumpFor(100);
      passesWhileOpen = run.PassesDone() - exported.Passes;
      ChooseFile(path)(dialog);
    });
    run.At(row.ExportAt, [&] { PostKey(form->Widget(), Qt::Key_S, kExportModifiers); });
  }
  ASSERT_NO_FATAL_FAILURE(run.PlayUntil(row.Passes));
  if (row.ExportAt == 0) {
    exported.Passes = run.PassesDone();
    areaAtExport.emplace(*form->pb->Canvas());
    answer = std::make_unique<TDialogAnswer>(ChooseFile(path));
    ASSERT_NO_FATAL_FAILURE(PressAndAnswer(*form, Qt::Key_S, kExportModifiers, *answer));
  }
  ASSERT_EQ(answer->Dialogs(), 1);
  ASSERT_TRUE(errors.Messages().empty()) << errors.Messages().front();
  if (row.ExportAt > 0) {
    EXPECT_EQ(passesWhileOpen, 0) << "the run drew while the dialog was open";
    ASSERT_GT(run.PassesDone(), exported.Passes) << "the run went on after the dialog";
  }
  trace.Follow(run);

  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  exported.Svg = ReadSvg(file.readAll());
  const TSvgRead& svg = exported.Svg;
  ASSERT_TRUE(svg.Error.isEmpty()) << svg.Error.toStdString();

  // The drawing area's size, scaling without loss, on black.
  const int width = form->pb->Width();
  const int height = form->pb->Height();
  EXPECT_EQ(svg.Width, QString::number(width));
  EXPECT_EQ(svg.Height, QString::number(height));
  EXPECT_EQ(svg.ViewBox, QString("0 0 %1 %2").arg(width).arg(height));
  EXPECT_EQ(svg.FirstDrawn, "rect");
  EXPECT_EQ(svg.FirstFill, "#000000");
  EXPECT_EQ((QStringList{svg.FirstX, svg.FirstY, svg.FirstWidth, svg.FirstHeight}),
            (QStringList{"0", "0", QString::number(width), QString::number(height)}));
  row.Check(exported);

  for (int pass = 1; pass <= exported.Passes; ++pass) onScreen.Pass(run.SettingsOfPass(pass), trace.ExactOfPass(pass));
  for (const auto& shapes : {&svg.Polylines, &svg.Circles, &svg.Rects})
    for (const TShape& shape : *shapes) {
      EXPECT_TRUE(shape.Section == "shown-frame" || shape.Section == "drawn-on-area") << shape.Section.toStdString();
      if (!(shape.Section == "shown-frame" && onScreen.Shown.White)) {
        EXPECT_NE(shape.Stroke, "#000000") << "the hidden stretch is left out on black";
      }
    }
  // A frame shown from a new buffer is on its white, the buffer's size.
  const auto whites = svg.In(svg.Rects, "shown-frame");
  EXPECT_TRUE(svg.In(svg.Rects, "drawn-on-area").empty());
  if (onScreen.Shown.White) {
    ASSERT_EQ(whites.size(), 1u) << "the new buffer's white";
    EXPECT_EQ(whites[0]->Fill, "#ffffff");
    EXPECT_EQ(whites[0]->Width, QString::number(form->Buffer()->Width()));
    EXPECT_EQ(whites[0]->Height, QString::number(form->Buffer()->Height()));
    EXPECT_EQ(whites[0]->Clip, "url(#" + svg.ClipId + ")");
  } else {
    EXPECT_TRUE(whites.empty());
  }
  const TPixels* bufferBeforeShown = nullptr;
  for (const auto& [end, pixels] : bufferAtFrameEnd)
    if (end < exported.Passes && !run.SettingsOfPass(end + 1).Direct) bufferBeforeShown = &pixels;
  // The shown frame: stretched from (0, 0)-(W, H) onto (17, 17)-(W, H) and
  // clipped to the buffer, as the frame refresh copies it.
  auto stretched = [&](const TAffine& outer) {
    EXPECT_EQ(outer.Tx, 17);
    EXPECT_EQ(outer.Ty, 17);
    EXPECT_NEAR(outer.Sx * width + outer.Tx, width, 1e-9);
    EXPECT_NEAR(outer.Sy * height + outer.Ty, height, 1e-9);
  };
  auto unmoved = [](const TAffine& outer) { EXPECT_TRUE(outer.Identity()); };
  if (!onScreen.Shown.Lines.empty() || onScreen.Shown.White) {
    ASSERT_NE(bufferBeforeShown, nullptr);
    EXPECT_EQ(svg.ClipWidth, QString::number(form->Buffer()->Width()));
    EXPECT_EQ(svg.ClipHeight, QString::number(form->Buffer()->Height()));
    for (const TShape* shape : svg.In(svg.Polylines, "shown-frame"))
      EXPECT_EQ(shape->Clip, "url(#" + svg.ClipId + ")");
  }
  ExpectSection(svg, "shown-frame", onScreen.Shown, trace.Centre(), stretched,
                bufferBeforeShown);
  ExpectSection(svg, "drawn-on-area", onScreen.Area, trace.Centre(), unmoved, &*areaAtExport);

  // A renderer (Qt's SVG picture reader) draws the figure where the drawing
  // area shows it: each lime, blue or white pixel there has its colour near
  // it in the rendering (which smooths the lines' edges into their
  // background). Markers are left out here: the document draws a stretch's
  // markers over its lines, where on the screen later lines cross them.
  const QImage rendered = QImage(path, "SVG").convertToFormat(QImage::Format_RGB32);
  if (rendered.isNull()) {
    ADD_FAILURE() << "Qt's SVG picture reader cannot read the file";
  } else if (!row.Settings.Points) {
    EXPECT_EQ(rendered.size(), QSize(width, height));
    auto kind = [](QRgb rgb) {
      const int r = qRed(rgb), g = qGreen(rgb), b = qBlue(rgb);
      if (g - std::max(r, b) > 60) return clLime;
      if (b - std::max(r, g) > 60) return clBlue;
      if (std::min({r, g, b}) > 160) return clWhite;
      return clBlack;
    };
    int figure = 0;
    int missing = 0;
    std::string first;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const TColor color = areaAtExport->At(TPoint{x, y});
        if (color != clLime && color != clBlue && color != clWhite) continue;
        ++figure;
        bool near = false;
        for (int dy = -1; dy <= 1 && !near; ++dy)
          for (int dx = -1; dx <= 1 && !near; ++dx)
            near = rendered.rect().contains(x + dx, y + dy) && kind(rendered.pixel(x + dx, y + dy)) == color;
        if (!near && missing++ == 0) first = Text(TPoint{x, y}) + " " + Hex(color);
      }
    EXPECT_EQ(missing, 0) << "of " << figure << " pixels of the figure, first at " << first;
  }

  // The document's placing of the shown frame is the frame refresh's: every
  // lime or white pixel on the drawing area (only the refresh puts those
  // there) comes from a pixel of that colour in the buffer where the
  // document's groups put it. (The other way round, a shrinking copy leaves
  // out whole rows and columns.)
  const auto shown = svg.In(svg.Polylines, "shown-frame");
  if (!shown.empty() || !whites.empty()) {
    ASSERT_NE(bufferBeforeShown, nullptr) << "a shown frame where no frame was shown";
    TAffine outer;
    if (!whites.empty()) {
      for (const TAffine& group : whites[0]->Groups) outer = outer.After(group);
      stretched(outer);
    } else {
      TPlace place;
      ASSERT_TRUE(PlaceOf(*shown.front(), place));
      outer = place.Outer;
    }
    int copied = 0;
    int unexplained = 0;
    for (int y = 17; y < height; ++y)
      for (int x = 17; x < width; ++x) {
        const TColor color = areaAtExport->At(TPoint{x, y});
        if (color != clLime && color != clWhite) continue;
        ++copied;
        const TPoint source{int(std::floor((x + 0.5 - outer.Tx) / outer.Sx)),
                            int(std::floor((y + 0.5 - outer.Ty) / outer.Sy))};
        unexplained += !bufferBeforeShown->Near(source, {color}, 1);
      }
    EXPECT_GT(copied, 200);
    EXPECT_EQ(unexplained, 0) << "of " << copied << " lime and white pixels on the drawing area";
  }
}

INSTANTIATE_TEST_SUITE_P(Frames, SvgExport, ::testing::ValuesIn(kExportCases),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
