#pragma once
// The figure's recipe: the settings that make a figure, as a small plain text
// a person can read and edit, and the reading of such a text from untrusted
// bytes. The ranges below are the form's: a recipe read back always lies in
// them, so that setting the form's controls from it never clamps.
//
// The text, INI style, one key per line in the [figure] section:
//
//   # Abstract Generator figure
//   [figure]
//   format = 1
//   formula = 3
//   z1-step = 320      (S1; z2-step S2, z3-step s3, z4-step S4)
//   g1 = 100           (sG1 .. g4 sG4)
//   z1-phase = 0       (radians, the shortest text that reads back as the same double)
//   flicker = off      (on or off; points the same)
//   frame-points = 51  (the spacing the label shows: 101 - sFP)
//
// Reading accepts comment lines (# or ;), blank lines, spaces and tabs around
// keys and values, CRLF line ends and a leading UTF-8 byte order mark, and
// refuses everything else whole, with one reason in plain words: it never
// clamps a value nor applies part of a text.
//
// The files the program writes carry the text: a PNG picture in a tEXt chunk,
// an SVG drawing in a metadata element, both under kRecipeKeyword; a recipe
// file is the text itself. Reading a file trusts nothing in its bytes: every
// PNG chunk's length is checked against what is there and its CRC against its
// bytes, the walk ends at IEND, and a picture that ends before it is refused;
// the text found is then read as any text is, whole or not at all.
// (The text in FigureRecipe.cpp, the files in FigureRecipeFile.cpp.)

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Oscillators.h"

namespace figure_export {

// An inclusive range of whole numbers.
struct TRecipeRange {
  int Min;
  int Max;
  constexpr bool Holds(int value) const { return Min <= value && value <= Max; }
};

// Slider positions: S1 and S4 in millionths of a radian per point, S2 and s3
// in hundred-thousandths (engine::StepsOf).
constexpr TRecipeRange kZ1StepRange{0, 10000};
constexpr TRecipeRange kZ2StepRange{0, 1000};
constexpr TRecipeRange kZ3StepRange{0, 1000};
constexpr TRecipeRange kZ4StepRange{0, 10000};
// sG1..sG4, hundredths of the full gain.
constexpr TRecipeRange kGainRange{0, 100};
constexpr TRecipeRange kFormulaRange{1, engine::kFormulaCount};
// Points between two markers, as the "Frame Points" label shows them.
constexpr TRecipeRange kFramePointsRange{1, 100};
// The slider sFP runs from kFramePointsSliderSum - kFramePointsRange.Max to
// kFramePointsSliderSum - kFramePointsRange.Min; its position plus the
// spacing is always this.
constexpr int kFramePointsSliderSum = 101;
constexpr int FramePointsOfSlider(int sliderPosition) { return kFramePointsSliderSum - sliderPosition; }
constexpr int SliderOfFramePoints(int framePoints) { return kFramePointsSliderSum - framePoints; }

// The version of the text this program writes and reads.
constexpr int kRecipeFormat = 1;
// A longer text is refused unread: a recipe is well under a kilobyte.
constexpr std::size_t kMaxRecipeTextBytes = 64 * 1024;

struct TFigureRecipe {
  int Formula = kFormulaRange.Min;
  engine::TOscillatorSteps Steps;
  engine::TGainPositions Gains;
  // Finite, any size: phases grow without bound. Kept to the bit, -0 too
  // (sin(-0) is -0), though == here takes -0 for +0.
  engine::TPhases Phases{};
  bool Flicker = false;
  bool Points = false;
  int FramePoints = 51;  // as at start-up
  friend bool operator==(const TFigureRecipe&, const TFigureRecipe&) = default;
};

// Either a recipe, every value in range and every phase finite, or the
// reason there is none, never empty.
struct TRecipeReading {
  std::optional<TFigureRecipe> Recipe;
  std::string Reason;
  bool Read() const { return Recipe.has_value(); }
};

// The text of `recipe`, ending in a line end. A recipe out of range or with a
// phase not finite is written as it is, and its text is then refused on reading.
std::string RecipeText(const TFigureRecipe& recipe);

// The recipe in `text`, or why `text` is not one.
TRecipeReading ReadRecipeText(std::string_view text);

// ---------------------------------------------------------------- files

// The PNG tEXt chunk's keyword and the SVG metadata element's id.
constexpr std::string_view kRecipeKeyword = "abstract-generator-figure";
// The name's ending for a file that is a recipe's text.
constexpr std::string_view kRecipeFileExtension = ".agfigure";

// A larger file is not read: a caller checks the file's size first, and
// refuses with FigureFileTooLargeReason, so that no gigabyte is ever read in.
constexpr std::uintmax_t kMaxFigureFileBytes = std::uintmax_t(64) << 20;
std::string FigureFileTooLargeReason(std::uintmax_t fileBytes);

// `png` (a whole PNG picture, as platform::TPngEncoder gives it) with the
// recipe's text in a tEXt chunk just before IEND, in place of any recipe it
// held. Bytes that are not a whole PNG picture throw std::invalid_argument.
std::string PngWithRecipe(std::string_view png, const TFigureRecipe& recipe);

// The element for an SVG document: <metadata id="abstract-generator-figure">,
// the recipe's text with &, < and > escaped, </metadata> and a line end.
std::string SvgRecipeMetadata(const TFigureRecipe& recipe);

// The recipe in a file's bytes: a PNG picture (by its signature), an SVG
// drawing (markup: it begins with '<'), or else a recipe's text; or why there
// is none.
TRecipeReading ReadRecipeFrom(std::string_view bytes);

}  // namespace figure_export
