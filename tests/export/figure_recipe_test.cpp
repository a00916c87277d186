// The figure's recipe: its text written and read back to the bit, the texts
// it refuses and why, the recipe carried in PNG pictures and SVG drawings,
// and a seeded run of damaged files, none of which may crash, hang or give a
// value out of range.

#include "export/FigureRecipe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "SameBits.h"

#include "export/Crc32.h"

namespace {

using figure_export::ReadRecipeFrom;
using figure_export::ReadRecipeText;
using figure_export::RecipeText;
using figure_export::TFigureRecipe;
using figure_export::TRecipeReading;

// These are the digits the documented text gives for z3-phase, so the recipe built from this
// constant and the one read from the text must agree to the bit.
constexpr double kQuarterPi = 0.7853981633974483;
// Used when AG_FUZZ_SEED is unset or empty, so that a plain run repeats the same recipes and
// mutants each time.
constexpr std::uint64_t kDefaultSeed = 20080401;

// The figure the format's description shows, and its text.
TFigureRecipe DocumentedRecipe() {
  // The values here and the lines of kDocumentedText stand for one another:
  // WritesTheDocumentedText compares the two, and the tests of accepted variants expect exactly
  // this recipe. Change one and the other has to follow.
  TFigureRecipe recipe;
  recipe.Formula = 3;
  recipe.Steps = {320, 768, 0, 1};
  recipe.Gains = {100, 100, 100, 100};
  recipe.Phases = {0, 0, kQuarterPi, 0};
  recipe.Flicker = false;
  recipe.Points = false;
  recipe.FramePoints = 51;
  return recipe;
}

constexpr std::string_view kDocumentedText =
    "# Abstract Generator figure\n"
    "[figure]\n"
    "format = 1\n"
    "formula = 3\n"
    "z1-step = 320\n"
    "z2-step = 768\n"
    "z3-step = 0\n"
    "z4-step = 1\n"
    "g1 = 100\n"
    "g2 = 100\n"
    "g3 = 100\n"
    "g4 = 100\n"
    "z1-phase = 0\n"
    "z2-phase = 0\n"
    "z3-phase = 0.7853981633974483\n"
    "z4-phase = 0\n"
    "flicker = off\n"
    "points = off\n"
    "frame-points = 51\n";

// Every key, in the order of the text.
const std::vector<std::string> kKeyNames = {"format",   "formula",  "z1-step", "z2-step", "z3-step",     "z4-step",
                                            "g1",       "g2",       "g3",      "g4",      "z1-phase",    "z2-phase",
                                            "z3-phase", "z4-phase", "flicker", "points",  "frame-points"};

using test_support::BitsOf;

// Equal, the phases to the bit: == takes -0 for +0.
::testing::AssertionResult SameRecipe(const TFigureRecipe& a, const TFigureRecipe& b) {
  // The comparison by value comes first and covers the recipe as a whole. What it leaves open is a
  // pair of zeros with opposite signs, which the loop over the bits then finds and names by its
  // phase, z1 to z4.
  if (!(a == b)) return ::testing::AssertionFailure() << "the recipes differ:\n" << RecipeText(a) << RecipeText(b);
  for (std::size_t k = 0; k < 4; ++k)
    if (BitsOf(a.Phases[k]) != BitsOf(b.Phases[k]))
      return ::testing::AssertionFailure() << "z" << k + 1 << "-phase differs in its bits";
  return ::testing::AssertionSuccess();
}

// A text's lines, to build variants of the documented text from.
std::vector<std::string> LinesOf(std::string_view text) {
  // The lines come without their line feeds, and a line feed at the very end adds no empty line:
  // "a\nb\n" gives "a" and "b". Carriage returns stay in the line.
  std::vector<std::string> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.emplace_back(text.substr(0, end));
    // Without a further line feed everything left was the last line. The case is needed because
    // npos + 1 wraps round to 0: nothing would be removed and the loop would never end.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return lines;
}

// The line end follows the last line too, so joining the lines of a text that ends in a line feed
// gives that text back. With "\r\n" the same lines make a CRLF text.
std::string Joined(const std::vector<std::string>& lines, std::string_view lineEnd = "\n") {
  std::string text;
  for (const std::string& line : lines) text += line + std::string(lineEnd);
  return text;
}

// The documented text with the line of `key` replaced by `line` (removed when empty).
std::string WithLine(const std::string& key, const std::string& line) {
  std::vector<std::string> lines = LinesOf(kDocumentedText);
  for (auto it = lines.begin(); it != lines.end(); ++it) {
    // Searching backwards from position 0 can match at the start of the line and nowhere else.
    // That keeps the key points from matching "frame-points = 51", which a plain find would
    // accept.
    if (it->rfind(key + " = ", 0) != 0) continue;
    if (line.empty()) {
      // Taking a line out moves the later ones up by one, which matters to a row that expects a
      // line number. The iterator is invalid from here on; the return below leaves the loop before
      // it is used again.
      lines.erase(it);
    } else {
      *it = line;
    }
    return Joined(lines);
  }
  // A misspelt key in a test row must not pass unnoticed. The empty text returned would itself be
  // refused by the reader, so the failure is recorded here, where the cause is known.
  ADD_FAILURE() << "no line for " << key;
  return {};
}

// The empty replacement asks WithLine to remove the line, so this gives a text that lacks exactly
// one key.
std::string Without(const std::string& key) { return WithLine(key, ""); }

std::string Plus(const std::string& line) { return std::string(kDocumentedText) + line + "\n"; }

// A valid UTF-8 text, no control characters in it: what a message may show.
bool IsPrintableText(std::string_view text) {
  // The loop header does not advance: a plain ASCII byte moves on by one, a longer character by
  // its whole length once it has been checked.
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = std::uint8_t(text[at]);
    if (byte < 0x80) {
      // Tabs and line feeds are refused along with the other control bytes. This is what holds a
      // reason to a single line.
      if (byte < 0x20 || byte == 0x7F) return false;
      ++at;
      continue;
    }
    // The first byte tells the length. 0x80 to 0xC1 give 0, a refusal: up to 0xBF they are
    // continuation bytes, which cannot begin a character, and 0xC0 and 0xC1 could begin only
    // overlong forms.
    const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC2 ? 2 : 0;
    // The check against the end has to come before the continuation bytes are read, or a character
    // cut short at the end of the text would be read past it.
    if (length == 0 || byte > 0xF4 || at + length > text.size()) return false;
    // The mask keeps the payload of the first byte: 0x1F for two bytes, 0x0F for three, 0x07 for
    // four. For E2 82 AC that is 2; six bits from each further byte make it 0x82 and then 0x20AC,
    // the euro sign.
    std::uint32_t code = byte & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = std::uint8_t(text[at + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    // The smallest code that needs each length, indexed by the length; entries 0 and 1 are only
    // there to fill the places. E0 80 AF decodes to 0x2F, below the 0x800 of three bytes, and so
    // is refused as overlong. Surrogates and codes past 0x10FFFF go the same way.
    const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    at += length;
  }
  return true;
}

// A refusal with a reason a person can be shown: one line of printable text.
::testing::AssertionResult RefusedWith(const TRecipeReading& reading, const std::vector<std::string>& words) {
  // A recipe that was read is shown in full, so that a failing row tells what the reader took the
  // damaged input for.
  if (reading.Read()) return ::testing::AssertionFailure() << "read a recipe:\n" << RecipeText(*reading.Recipe);
  if (reading.Reason.empty()) return ::testing::AssertionFailure() << "refused without a reason";
  if (!IsPrintableText(reading.Reason))
    return ::testing::AssertionFailure() << "the reason is not printable text: " << reading.Reason;
  // Each word has to occur somewhere in the reason, in whatever order. A row can so pin down a
  // whole phrase or just the line number, the key and the value.
  for (const std::string& word : words)
    if (reading.Reason.find(word) == std::string::npos)
      return ::testing::AssertionFailure() << "the reason \"" << reading.Reason << "\" lacks \"" << word << "\"";
  return ::testing::AssertionSuccess();
}

std::uint64_t SeedFromEnvironment() {
  const char* text = std::getenv("AG_FUZZ_SEED");
  // An empty variable counts as unset, so a script may pass the variable on without a value.
  if (!text || !*text) return kDefaultSeed;
  // Text that does not begin with a number gives the seed 0. The tests that call this print the
  // seed they got, so the one in use can be seen.
  return std::strtoull(text, nullptr, 10);
}

// A phase of any size and sign: all bit patterns but infinities and NaNs, and
// the values at the edges more often than chance gives them.
double RandomPhase(std::mt19937_64& random) {
  constexpr double kEdges[] = {0.0,
                               -0.0,
                               std::numeric_limits<double>::denorm_min(),
                               -std::numeric_limits<double>::denorm_min(),
                               std::numeric_limits<double>::min(),
                               std::numeric_limits<double>::max(),
                               std::numeric_limits<double>::lowest(),
                               1e9,
                               -3.3e15};
  // A quarter of the phases are edge values, a quarter are thousandths from 0 to 999.999, and the
  // other half are arbitrary bit patterns, which spread over all exponents and both signs.
  switch (random() % 4) {
    case 0: return kEdges[random() % std::size(kEdges)];
    case 1: return double(random() % 1000000) / 1000.0;  // a phase a run reaches
    default:
      // A pattern is infinite or NaN when its eleven exponent bits are all ones, about once in
      // 2048 draws, so a second round is rare. The text has no form for such a phase, and the
      // reader refuses it.
      for (;;) {
        const double value = std::bit_cast<double>(std::uint64_t(random()));
        if (std::isfinite(value)) return value;
      }
  }
}

// Both ends of the range can come up: for 1 to 5 the remainder is 0 to 4 and the result 1 to 5.
// The range must not be empty, or the remainder would be taken by 0.
int RandomIn(std::mt19937_64& random, figure_export::TRecipeRange range) {
  return range.Min + int(random() % std::uint64_t(range.Max - range.Min + 1));
}

TFigureRecipe RandomRecipe(std::mt19937_64& random) {
  using namespace figure_export;
  TFigureRecipe recipe;
  recipe.Formula = RandomIn(random, kFormulaRange);
  // The draws inside braces are made from left to right by the rules of the language. In a
  // function's argument list their order would be open, and one seed could give different recipes
  // with different compilers.
  recipe.Steps = {RandomIn(random, kZ1StepRange), RandomIn(random, kZ2StepRange), RandomIn(random, kZ3StepRange),
                  RandomIn(random, kZ4StepRange)};
  recipe.Gains = {RandomIn(random, kGainRange), RandomIn(random, kGainRange), RandomIn(random, kGainRange),
                  RandomIn(random, kGainRange)};
  // A phase takes a varying number of draws, so the values after it depend on it. Adding or moving
  // a draw anywhere in this function changes every recipe that follows from a seed.
  for (double& phase : recipe.Phases) phase = RandomPhase(random);
  recipe.Flicker = random() % 2 == 0;
  recipe.Points = random() % 2 == 0;
  recipe.FramePoints = RandomIn(random, kFramePointsRange);
  return recipe;
}

// ---------------------------------------------------------------- PNG by hand

void AppendBigEndian32(std::string& out, std::uint32_t value) {
  // The most significant byte goes first, as PNG stores its numbers: 0x01020304 becomes the bytes
  // 01 02 03 04.
  for (int shift = 24; shift >= 0; shift -= 8) out += char(std::uint8_t(value >> shift));
}

std::uint32_t BigEndian32(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  // The cast to an unsigned byte is needed where char is signed: 0xAE would otherwise widen to a
  // negative number and set all the higher bits. The caller makes sure that four bytes are there.
  for (std::size_t k = 0; k < 4; ++k) value = (value << 8) | std::uint8_t(bytes[at + k]);
  return value;
}

// The length counts the data alone, while the CRC covers the type and the data but not the length.
// A chunk is therefore always twelve bytes longer than its data.
std::string Chunk(std::string_view type, std::string_view data) {
  std::string out;
  AppendBigEndian32(out, std::uint32_t(data.size()));
  const std::string typeAndData = std::string(type) + std::string(data);
  out += typeAndData;
  AppendBigEndian32(out, figure_export::Crc32(typeAndData));
  return out;
}

// Sum a starts at 1 and adds the bytes; sum b starts at 0 and adds each value of a, both modulo
// 65521. For the single letter "a", 97, both end at 98 and the result is 0x00620062.
std::uint32_t Adler32(std::string_view bytes) {
  std::uint32_t a = 1;
  std::uint32_t b = 0;
  for (const char byte : bytes) {
    a = (a + std::uint8_t(byte)) % 65521;
    b = (b + a) % 65521;
  }
  return (b << 16) | a;
}

// The length is given with the bytes. The next constant needs this, for it begins with NULs and a
// length counted up to the first of them would be 0.
constexpr std::string_view kSignature{"\x89PNG\r\n\x1a\n", 8};
// An empty IEND chunk: no data, and the CRC of "IEND".
constexpr std::string_view kEndChunk{"\0\0\0\0IEND\xAE\x42\x60\x82", 12};

// The data is 13 bytes, so the whole chunk takes 25 and the chunk after it begins at byte 33 of a
// picture. The refusal tests work out where IDAT lies from the size of this result.
std::string IhdrChunk() {
  std::string header;
  AppendBigEndian32(header, 1);                      // width
  AppendBigEndian32(header, 1);                      // height
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, adaptive filters, not interlaced
  return Chunk("IHDR", header);
}

// The one pixel's row (filter type 0, then R, G, B) in a zlib stream of one
// stored block: header 78 01, the block's final bit and length with its
// complement, the bytes, their Adler-32.
std::string IdatChunk() {
  // Red is 0x20, green 0x80, blue 0xC0. The explicit length keeps the leading NUL, the filter
  // type, from ending the string at once.
  const std::string row("\x00\x20\x80\xC0", 4);
  // The block's length, 4, is stored low byte first as 04 00 and its complement as FB FF. With
  // these seven bytes, the row's four and the checksum's four, IDAT holds 15 bytes of data, a
  // number the test of a wrong CRC counts on.
  std::string stream("\x78\x01\x01\x04\x00\xFB\xFF", 7);
  stream += row;
  // The checksum is taken over the row as it was before the stream was made, and is stored high
  // byte first, unlike the block's length.
  AppendBigEndian32(stream, Adler32(row));
  return Chunk("IDAT", stream);
}

// A whole 1 x 1 picture: signature, IHDR, IDAT, IEND.
std::string MinimalPng() { return std::string(kSignature) + IhdrChunk() + IdatChunk() + std::string(kEndChunk); }

// A picture with a tEXt chunk of any text under the figure's keyword.
std::string PngCarrying(std::string_view text) {
  // A NUL ends the keyword and everything after it is the text. It is added as a single character
  // because a NUL inside a literal would cut the string there.
  const std::string data = std::string(figure_export::kRecipeKeyword) + '\0' + std::string(text);
  // The picture is put together by hand, not by PngWithRecipe, so that it can carry texts that
  // function would not write: empty ones, values out of range, damaged ones. The CRC is right all
  // the same, and the text gets as far as its own reader.
  return std::string(kSignature) + IhdrChunk() + IdatChunk() + Chunk("tEXt", data) + std::string(kEndChunk);
}

// Both members are copies and stay valid when the picture's bytes are gone. The data comes without
// the length, the type and the CRC around it.
struct TChunkSeen {
  std::string Type;
  std::string Data;
};

// The chunks of a whole, well-formed picture, checked independently of the
// reader: each length within the bytes, each CRC right, IEND last and at the end.
std::vector<TChunkSeen> ChunksOf(std::string_view png) {
  std::vector<TChunkSeen> chunks;
  // Failures are recorded with ADD_FAILURE and a plain return, since the fatal assertions of
  // GoogleTest can be used only in functions that return nothing. The caller gets the chunks found
  // up to that point.
  if (png.substr(0, 8) != kSignature) {
    ADD_FAILURE() << "no PNG signature";
    return chunks;
  }
  std::size_t at = 8;
  while (at < png.size()) {
    // Twelve bytes is the smallest chunk there is: length, type and CRC with no data. Passing this
    // also keeps the subtraction in the next check from going below zero.
    if (png.size() - at < 12) {
      ADD_FAILURE() << "a chunk cut short at byte " << at;
      return chunks;
    }
    const std::uint32_t length = BigEndian32(png, at);
    // The length is compared with what remains instead of being added to the position, as a
    // damaged length near 0xFFFFFFFF could make that sum wrap round where sizes have 32 bits.
    if (png.size() - at - 12 < length) {
      ADD_FAILURE() << "a chunk longer than the bytes at byte " << at;
      return chunks;
    }
    const std::string_view typeAndData = png.substr(at + 4, 4 + length);
    // A wrong CRC is noted but does not stop the walk: the length has been checked, so the next
    // chunk can still be found.
    EXPECT_EQ(figure_export::Crc32(typeAndData), BigEndian32(png, at + 8 + length)) << "CRC at byte " << at;
    chunks.push_back(TChunkSeen{std::string(typeAndData.substr(0, 4)), std::string(typeAndData.substr(4))});
    at += 12 + length;
    // Stopping at IEND leaves the position just behind it, so the comparison below notices bytes
    // that follow. It also fails the test when the chunks do not fill the picture exactly.
    if (chunks.back().Type == "IEND") break;
  }
  EXPECT_EQ(at, png.size()) << "bytes after IEND, or no IEND";
  EXPECT_FALSE(chunks.empty());
  // An expectation lets the function go on after it fails, so the last chunk may be looked at only
  // when there is one.
  if (!chunks.empty()) {
    EXPECT_EQ(chunks.back().Type, "IEND");
  }
  return chunks;
}

// The order is kept, so that one comparison settles which chunks a picture has and where each
// stands.
std::vector<std::string> TypesOf(const std::vector<TChunkSeen>& chunks) {
  std::vector<std::string> types;
  for (const TChunkSeen& chunk : chunks) types.push_back(chunk.Type);
  return types;
}

// ---------------------------------------------------------------- SVG

const std::string kSvgStart =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"20\" height=\"10\" viewBox=\"0 0 20 10\">\n"
    "<rect x=\"0\" y=\"0\" width=\"20\" height=\"10\" fill=\"#000000\"/>\n";
const std::string kSvgEnd = "<g id=\"drawn-on-area\">\n</g>\n</svg>\n";

// What is passed in lands inside the svg element, between the background and the empty group, and
// is not escaped or checked.
std::string SvgWith(const std::string& inside) { return kSvgStart + inside + kSvgEnd; }

// The content goes in as it is, so a row can place references, CDATA sections, comments or stray
// markup there. The documented text holds neither < nor &, and therefore needs no escaping.
std::string Element(const std::string& content) {
  return "<metadata id=\"abstract-generator-figure\">" + content + "</metadata>\n";
}

// ================================================================ the text

TEST(FigureRecipeText, WritesTheDocumentedText) { EXPECT_EQ(RecipeText(DocumentedRecipe()), kDocumentedText); }

// Each recipe makes the round trip twice: recipe to text to recipe must keep every bit, and
// writing the recipe that was read must give the same text again.
TEST(FigureRecipeText, ReadsBackWhatItWritesToTheBit) {
  struct TRow {
    const char* Name;
    TFigureRecipe Recipe;
  };
  using figure_export::kFormulaRange;
  const double tiny = std::numeric_limits<double>::denorm_min();
  // The phases and the switches are not set here and keep what a new recipe holds.
  TFigureRecipe least;
  least.Formula = kFormulaRange.Min;
  least.Steps = {0, 0, 0, 0};
  least.Gains = {0, 0, 0, 0};
  least.FramePoints = figure_export::kFramePointsRange.Min;
  TFigureRecipe most;
  most.Formula = kFormulaRange.Max;
  most.Steps = {figure_export::kZ1StepRange.Max, figure_export::kZ2StepRange.Max, figure_export::kZ3StepRange.Max,
                figure_export::kZ4StepRange.Max};
  most.Gains = {100, 100, 100, 100};
  most.Flicker = true;
  most.Points = true;
  most.FramePoints = figure_export::kFramePointsRange.Max;
  TFigureRecipe farOut = DocumentedRecipe();
  // These phases lie at the far ends of the exponents, and the last is a zero whose sign the
  // comparison by value alone would not see.
  farOut.Phases = {1e9, -3.3e15, tiny, -0.0};
  TFigureRecipe extremes = most;
  extremes.Phases = {std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest(),
                     std::numeric_limits<double>::min(), -tiny};
  TFigureRecipe seventeenDigits = DocumentedRecipe();
  // 0.1 + 0.2 is 0.30000000000000004, the next is one third, then comes 1.0000000000000002, and
  // the last is the first double above 2 to the power of 53. Written with fifteen digits, each of
  // them would read back as a different number.
  seventeenDigits.Phases = {0.1 + 0.2, 1.0 / 3.0, std::nextafter(1.0, 2.0), 9007199254740994.0};
  TFigureRecipe runPhases = DocumentedRecipe();
  runPhases.Phases = {20000 * 0.00032, 123456.789, 2 * 3.141592653589793, 1e-7};
  TFigureRecipe switches = least;
  switches.Flicker = true;
  switches.Formula = 4;
  // With both switches on, a reader that took one for the other would not be noticed. Here flicker
  // is off and points is on, so mixing them up changes the recipe.
  TFigureRecipe otherSwitch = most;
  otherSwitch.Flicker = false;
  otherSwitch.Formula = 2;
  const TRow rows[] = {
      {"the documented figure", DocumentedRecipe()},
      {"every value at its least", least},
      {"every value at its most", most},
      {"far-out phases: 1e9, -3.3e15, the smallest subnormal, -0", farOut},
      {"the largest, the lowest, the smallest normal, minus the smallest subnormal", extremes},
      {"phases that need all seventeen digits", seventeenDigits},
      {"phases a run reaches", runPhases},
      {"flicker on, points off", switches},
      {"flicker off, points on", otherSwitch},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Name);
    const std::string text = RecipeText(row.Recipe);
    const TRecipeReading reading = ReadRecipeText(text);
    // This has to be a fatal assertion, as the lines below use the recipe, which is there only
    // after a successful reading.
    ASSERT_TRUE(reading.Read()) << reading.Reason << "\n" << text;
    EXPECT_TRUE(reading.Reason.empty());
    EXPECT_TRUE(SameRecipe(*reading.Recipe, row.Recipe));
    EXPECT_EQ(RecipeText(*reading.Recipe), text);
  }
}

TEST(FigureRecipeText, KeepsTheSignOfAZeroPhase) {
  TFigureRecipe recipe = DocumentedRecipe();
  // The signs alternate so that a reader or writer that gave all zeros one sign fails, whichever
  // sign it was.
  recipe.Phases = {-0.0, 0.0, -0.0, 0.0};
  const std::string text = RecipeText(recipe);
  EXPECT_NE(text.find("z1-phase = -0\n"), std::string::npos) << text;
  EXPECT_NE(text.find("z2-phase = 0\n"), std::string::npos) << text;
  const TRecipeReading reading = ReadRecipeText(text);
  ASSERT_TRUE(reading.Read()) << reading.Reason;
  // The sign bit is asked for directly, because -0.0 == 0.0 holds and an ordinary comparison would
  // pass with the sign lost.
  EXPECT_TRUE(std::signbit(reading.Recipe->Phases[0]));
  EXPECT_FALSE(std::signbit(reading.Recipe->Phases[1]));
  EXPECT_TRUE(std::signbit(reading.Recipe->Phases[2]));
  EXPECT_FALSE(std::signbit(reading.Recipe->Phases[3]));
}

TEST(FigureRecipeText, ReadsBackRandomRecipesToTheBit) {
  const std::uint64_t seed = SeedFromEnvironment();
  std::printf("[ recipes  ] seed %llu; replay with AG_FUZZ_SEED=%llu\n", static_cast<unsigned long long>(seed),
              static_cast<unsigned long long>(seed));
  std::mt19937_64 random(seed);
  for (int round = 0; round < 3000; ++round) {
    const TFigureRecipe recipe = RandomRecipe(random);
    const std::string text = RecipeText(recipe);
    const TRecipeReading reading = ReadRecipeText(text);
    // The assertions in this loop are fatal, so the first bad recipe ends the run with its text
    // shown, and one mistake does not give thousands of failures.
    ASSERT_TRUE(reading.Read()) << reading.Reason << "\n" << text;
    ASSERT_TRUE(SameRecipe(*reading.Recipe, recipe)) << text;
    ASSERT_EQ(RecipeText(*reading.Recipe), text);
  }
}

TEST(FigureRecipeText, AcceptsWhatAPersonMayWrite) {
  struct TRow {
    const char* Name;
    std::string Text;
  };
  // The first two lines, the comment and [figure], stay in place, since a key before its section
  // is refused. The other seventeen are turned round, which puts format last: the reader may not
  // count on finding it first.
  std::vector<std::string> reversed = LinesOf(kDocumentedText);
  std::reverse(reversed.begin() + 2, reversed.end());
  std::vector<std::string> spaced;
  for (const std::string& line : LinesOf(kDocumentedText)) {
    std::string loose = line;
    // The 3 is the length of " = ". The comment line and the section line have no such part and
    // get just the blanks at either end.
    const std::size_t equals = loose.find(" = ");
    if (equals != std::string::npos) loose.replace(equals, 3, " \t =  ");
    spaced.push_back("  " + loose + " \t");
  }
  std::vector<std::string> tight;
  for (const std::string& line : LinesOf(kDocumentedText)) {
    std::string close = line;
    const std::size_t equals = close.find(" = ");
    if (equals != std::string::npos) close.replace(equals, 3, "=");
    tight.push_back(close);
  }
  // A blank line and two comments follow every line, the first of them even before the section.
  // Both comments look like something the reader would refuse, an unknown key and an unknown
  // section, were the mark in front of them overlooked.
  std::vector<std::string> commented;
  for (const std::string& line : LinesOf(kDocumentedText)) {
    commented.push_back(line);
    commented.push_back("");
    commented.push_back("; a note = not a key");
    commented.push_back("   # [not a section]");
  }
  std::string documented(kDocumentedText);
  std::string longest = "#";
  // The sum comes out at the limit exactly: one byte for #, the filling, one for the line feed,
  // then the documented text. The 2 stands for the mark and the line feed. One byte more would be
  // refused.
  longest += std::string(figure_export::kMaxRecipeTextBytes - documented.size() - 2, 'x') + "\n" + documented;
  // Every row has to give the documented recipe to the bit, so a variant may change how a value is
  // written but not the value. 7.853981633974483e-1 and 78.53981633974483E-2 both name the double
  // of 0.7853981633974483, and -0 as a whole number is plain 0.
  const TRow rows[] = {
      {"CRLF line ends", Joined(LinesOf(kDocumentedText), "\r\n")},
      {"no line end after the last line", documented.substr(0, documented.size() - 1)},
      {"a carriage return ends the last line", documented.substr(0, documented.size() - 1) + "\r"},
      {"comments (# and ;) and blank lines everywhere", Joined(commented)},
      {"spaces and tabs around keys, =, values", Joined(spaced)},
      {"no spaces around =", Joined(tight)},
      {"keys in another order", Joined(reversed)},
      {"a UTF-8 byte order mark first", "\xEF\xBB\xBF" + documented},
      {"UTF-8 in a comment", "# Figur f\xC3\xBCr \xE2\x82\xAC und \xF0\x9F\x8C\x80\n" + documented},
      {"a comment before the section", "# mine\n\n" + documented.substr(documented.find('\n') + 1)},
      {"leading zeros in a whole number", WithLine("z1-step", "z1-step = 000320")},
      {"minus zero as a whole number", WithLine("z3-step", "z3-step = -0")},
      {"the phase in another notation", WithLine("z3-phase", "z3-phase = 7.853981633974483e-1")},
      {"a phase with its exponent in capitals", WithLine("z3-phase", "z3-phase = 78.53981633974483E-2")},
      {"a phase written as a whole number", WithLine("z1-phase", "z1-phase = 0000")},
      {"a text of exactly 64 KiB", longest},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Name);
    const TRecipeReading reading = ReadRecipeText(row.Text);
    ASSERT_TRUE(reading.Read()) << reading.Reason;
    EXPECT_TRUE(SameRecipe(*reading.Recipe, DocumentedRecipe()));
    // The same text as a file.
    const TRecipeReading fromFile = ReadRecipeFrom(row.Text);
    ASSERT_TRUE(fromFile.Read()) << fromFile.Reason;
    EXPECT_TRUE(SameRecipe(*fromFile.Recipe, DocumentedRecipe()));
  }
}

TEST(FigureRecipeText, RefusesWithTheReason) {
  // Words holds the pieces the reason must contain. They pin the facts a person needs to find the
  // mistake, such as line, key and value, and leave the rest of the wording free.
  struct TRow {
    const char* Name;
    std::string Text;
    std::vector<std::string> Words;
  };
  std::string documented(kDocumentedText);
  std::string withNul = documented;
  // The NUL goes in at index 5 and is therefore the sixth byte. The reason is expected to say byte
  // 6, since it counts from one.
  withNul.insert(5, 1, '\0');
  const std::string tooLong =
      documented + "#" + std::string(figure_export::kMaxRecipeTextBytes - documented.size(), 'x') + "\n";
  // A text with nothing but its section must name all seventeen keys, not just the first one it
  // lacks.
  std::vector<std::string> everyKey = kKeyNames;
  everyKey.push_back("missing");
  const TRow rows[] = {
      // Not a figure text at all.
      {"nothing", "", {"no [figure] section"}},
      {"prose", "Dear diary,\ntoday = a good day\n", {"no [figure] section"}},
      {"a section in capitals", "[Figure]\nformat = 1\n", {"no [figure] section"}},
      {"a NUL byte", withNul, {"not text", "NUL", "byte 6"}},
      {"a control byte", Plus("# bell \x07"), {"not text", "control byte 0x07"}},
      {"a carriage return inside a line", WithLine("g1", "g1 = 1\r00"), {"not text", "0x0D"}},
      {"a byte that is no UTF-8", Plus("# \xFF"), {"not text", "0xFF", "not UTF-8"}},
      {"an overlong UTF-8 form", Plus("# \xC0\xAF"), {"not text", "0xC0", "not UTF-8"}},
      {"a UTF-16 surrogate in UTF-8", Plus("# \xED\xA0\x80"), {"not text", "0xED"}},
      {"a code point beyond U+10FFFF", Plus("# \xF4\x90\x80\x80"), {"not text", "0xF4"}},
      {"UTF-8 cut short at the end", documented + "# \xE2\x82", {"not text", "0xE2"}},
      {"a continuation byte alone", Plus("# \x80"), {"not text", "0x80"}},
      {"a text over 64 KiB", tooLong, {std::to_string(tooLong.size()) + " bytes", "64 KiB"}},
      // The format.
      {"a newer format", WithLine("format", "format = 2"), {"format 2 is newer than this program reads (1)"}},
      {"a newer format laid out otherwise",
       "[figure]\nformat = 7\ncolour = red\n[palette]\nsomething\n",
       {"format 7 is newer than this program reads (1)"}},
      {"format 0", WithLine("format", "format = 0"), {"line 3", "format", "0", "reads 1"}},
      {"a negative format", WithLine("format", "format = -1"), {"line 3", "format", "-1", "reads 1"}},
      {"a format that is no number", WithLine("format", "format = one"), {"line 3", "format", "not a whole number"}},
      {"no format", Without("format"), {"the key format is missing"}},
      // Keys.
      {"a missing key", Without("z3-phase"), {"the key z3-phase is missing"}},
      {"only the section", "[figure]\n", everyKey},
      {"a key given twice", Plus("z1-step = 5"), {"line 20", "z1-step", "twice", "first on line 5"}},
      {"the format given twice", Plus("format = 1"), {"line 20", "format", "twice", "line 3"}},
      {"an unknown key", Plus("colour = 3"), {"line 20", "unknown key", "\"colour\""}},
      {"a key in capitals", WithLine("formula", "Formula = 3"), {"line 4", "unknown key", "\"Formula\""}},
      {"a key before the section", "z1-step = 5\n" + documented, {"line 1", "\"z1-step\"", "before the [figure]"}},
      {"an unknown section", Plus("[colours]"), {"line 20", "unknown section [colours]"}},
      {"keys in an unknown section", Plus("[colours]\nred = 5"), {"line 20", "unknown section [colours]"}},
      {"a key after an unknown section", documented + "[x]\nformula = 2\n", {"line 20", "unknown section [x]"}},
      {"a second [figure] section", Plus("[figure]"), {"line 20", "second [figure] section", "line 2"}},
      {"a section without its ]", Plus("[figure"), {"line 20", "closing ]"}},
      {"a line that is no key = value", Plus("formula 3"), {"line 20", "\"formula 3\"", "key = value"}},
      {"a value without a key", Plus(" = 3"), {"line 20", "without a key"}},
      // Whole numbers.
      {"z2-step beyond its range",
       WithLine("z2-step", "z2-step = 1500"),
       {"line 6: z2-step is 1500, outside 0 to 1000"}},
      {"z1-step beyond its range", WithLine("z1-step", "z1-step = 10001"), {"line 5", "10001", "outside 0 to 10000"}},
      {"a negative step", WithLine("z1-step", "z1-step = -1"), {"line 5", "-1", "outside 0 to 10000"}},
      {"z3-step beyond its range", WithLine("z3-step", "z3-step = 1001"), {"line 7", "1001", "outside 0 to 1000"}},
      {"z4-step beyond its range", WithLine("z4-step", "z4-step = 10001"), {"line 8", "outside 0 to 10000"}},
      {"a gain beyond its range", WithLine("g1", "g1 = 101"), {"line 9", "g1 is 101, outside 0 to 100"}},
      {"a negative gain", WithLine("g4", "g4 = -1"), {"line 12", "g4 is -1, outside 0 to 100"}},
      {"formula 0", WithLine("formula", "formula = 0"), {"line 4", "formula is 0, outside 1 to 5"}},
      {"formula 6", WithLine("formula", "formula = 6"), {"line 4", "formula is 6, outside 1 to 5"}},
      {"frame-points 0", WithLine("frame-points", "frame-points = 0"), {"line 19", "outside 1 to 100"}},
      {"frame-points 101", WithLine("frame-points", "frame-points = 101"), {"line 19", "outside 1 to 100"}},
      {"a step beyond any integer",
       WithLine("z1-step", "z1-step = 99999999999999999999999"),
       {"line 5", "99999999999999999999999", "outside 0 to 10000"}},
      {"a step below any integer",
       WithLine("z1-step", "z1-step = -99999999999999999999999"),
       {"line 5", "outside 0 to 10000"}},
      {"a step that is no number", WithLine("z1-step", "z1-step = abc"), {"line 5", "\"abc\"", "not a whole number"}},
      {"a step with a plus sign", WithLine("z1-step", "z1-step = +5"), {"line 5", "not a whole number"}},
      {"a fraction for a gain", WithLine("g2", "g2 = 50.5"), {"line 10", "\"50.5\"", "not a whole number"}},
      {"an exponent for a gain", WithLine("g2", "g2 = 5e1"), {"line 10", "not a whole number"}},
      {"a hexadecimal step", WithLine("z1-step", "z1-step = 0x10"), {"line 5", "\"x10\" follows the number"}},
      {"letters after a step", WithLine("z1-step", "z1-step = 12abc"), {"line 5", "\"abc\" follows the number"}},
      {"two numbers", WithLine("z4-step", "z4-step = 1 2"), {"line 8", "\" 2\" follows the number"}},
      {"a comment after a value", WithLine("formula", "formula = 3 # best"), {"line 4", "follows the number"}},
      {"an empty value", WithLine("z1-step", "z1-step ="), {"line 5", "z1-step has no value"}},
      {"a long value, cut short in the reason",
       WithLine("z1-step", "z1-step = 1" + std::string(5000, 'x')),
       {"line 5", "...\" follows the number"}},
      // Phases.
      {"a phase that is not a number",
       WithLine("z3-phase", "z3-phase = nan"),
       {"line 15", "nan", "not a finite number"}},
      {"a phase of NaN with a payload", WithLine("z3-phase", "z3-phase = nan(123)"), {"line 15", "not a finite"}},
      {"an infinite phase", WithLine("z1-phase", "z1-phase = inf"), {"line 13", "inf", "not a finite number"}},
      {"an infinite phase, spelt out", WithLine("z1-phase", "z1-phase = -infinity"), {"line 13", "not a finite"}},
      {"a phase too large for a double", WithLine("z2-phase", "z2-phase = 1e400"), {"line 14", "1e400", "too large"}},
      {"a phase too large, negative", WithLine("z2-phase", "z2-phase = -2e308"), {"line 14", "too large"}},
      {"a phase too large, in digits",
       WithLine("z2-phase", "z2-phase = 1" + std::string(400, '0')),
       {"line 14", "too large"}},
      {"a phase too near 0 for a double", WithLine("z4-phase", "z4-phase = 1e-400"), {"line 16", "too near 0"}},
      {"a phase too near 0, in digits",
       WithLine("z4-phase", "z4-phase = 0." + std::string(400, '0') + "1"),
       {"line 16", "too near 0"}},
      {"a phase that is a word", WithLine("z3-phase", "z3-phase = pi"), {"line 15", "\"pi\"", "not a number"}},
      {"letters after a phase", WithLine("z3-phase", "z3-phase = 0.5x"), {"line 15", "\"x\" follows the number"}},
      {"two points in a phase", WithLine("z3-phase", "z3-phase = 0.5.5"), {"line 15", "\".5\" follows the number"}},
      {"a hexadecimal phase", WithLine("z3-phase", "z3-phase = 0x1p3"), {"line 15", "follows the number"}},
      {"a phase with a decimal comma", WithLine("z3-phase", "z3-phase = 0,785"), {"line 15", "\",785\" follows"}},
      {"an empty phase", WithLine("z2-phase", "z2-phase ="), {"line 14", "z2-phase has no value"}},
      // Switches.
      {"a switch that is neither on nor off",
       WithLine("flicker", "flicker = yes"),
       {"line 17", "\"yes\"", "on or off"}},
      {"a switch in capitals", WithLine("points", "points = On"), {"line 18", "\"On\"", "on or off"}},
      {"a switch as a number", WithLine("points", "points = 1"), {"line 18", "on or off"}},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Name);
    EXPECT_TRUE(RefusedWith(ReadRecipeText(row.Text), row.Words));
  }
}

TEST(FigureRecipeText, NamesEveryMissingKey) {
  // Besides z3-phase, the text loses everything from "points = off" on, which takes frame-points
  // with it. Three keys are then missing, and the reason has to list them in the order of the
  // text.
  const std::string text = Without("z3-phase").substr(0, Without("z3-phase").find("points = off"));
  const TRecipeReading reading = ReadRecipeText(text);
  EXPECT_TRUE(RefusedWith(reading, {"these keys are missing: z3-phase, points, frame-points"}));
}

TEST(FigureRecipeText, ShortensLongValuesInItsReasons) {
  // The value alone is 10000 bytes. The limit below holds for the entire reason, so the reader has
  // to quote just a part of it.
  const TRecipeReading reading = ReadRecipeText(WithLine("flicker", "flicker = " + std::string(10000, 'y')));
  ASSERT_TRUE(RefusedWith(reading, {"line 17", "on or off"}));
  EXPECT_LT(reading.Reason.size(), 200u) << reading.Reason;
}

// A value cut short in a reason is cut between characters, never inside one:
// the cut falls on each byte of a three-byte character in turn.
TEST(FigureRecipeText, ShortensBetweenCharacters) {
  // Thirty characters of three bytes make 90 bytes, enough for the value to be cut short. None,
  // one or two letters in front shift them against a cut at a fixed number of bytes.
  std::string euros;
  for (int k = 0; k < 30; ++k) euros += "\xE2\x82\xAC";
  for (std::size_t lead = 0; lead < 3; ++lead) {
    SCOPED_TRACE(lead);
    const std::string text = WithLine("points", "points = " + std::string(lead, 'a') + euros);
    // A whole euro sign must stand right before the dots and the closing quote. RefusedWith also
    // fails on a character cut in half, since the reason would no longer be valid UTF-8.
    EXPECT_TRUE(RefusedWith(ReadRecipeText(text), {"line 18", "on or off", "\xE2\x82\xAC...\""}));
  }
}

// ================================================================ PNG

TEST(FigureRecipePng, TheHandMadePictureIsWellFormed) {
  // The tests after this one build on the hand-made picture, so its parts are checked first: the
  // chunk order, the end chunk written out by hand against the one Chunk makes, and Adler32
  // against a known value.
  const std::string png = MinimalPng();
  EXPECT_EQ(TypesOf(ChunksOf(png)), (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
  EXPECT_EQ(Chunk("IEND", ""), kEndChunk);
  EXPECT_EQ(Adler32("Wikipedia"), 0x11E60398u);
}

TEST(FigureRecipePng, AddsTheRecipeJustBeforeIend) {
  const std::string png = MinimalPng();
  TFigureRecipe recipe = DocumentedRecipe();
  recipe.Phases = {1e9, -3.3e15, std::numeric_limits<double>::denorm_min(), -0.0};
  const std::string withRecipe = figure_export::PngWithRecipe(png, recipe);
  const std::vector<TChunkSeen> chunks = ChunksOf(withRecipe);
  // Fatal on purpose: the next line takes the third chunk, which must be there.
  ASSERT_EQ(TypesOf(chunks), (std::vector<std::string>{"IHDR", "IDAT", "tEXt", "IEND"}));
  // The keyword is written out here and not taken from kRecipeKeyword. Were the constant to
  // change, pictures saved before would no longer be read, and this line would fail.
  EXPECT_EQ(chunks[2].Data, "abstract-generator-figure" + std::string(1, '\0') + RecipeText(recipe));
  // Nothing else changed: the picture's chunks are the same bytes.
  const std::string_view before = std::string_view(png).substr(0, png.size() - kEndChunk.size());
  // Everything up to IEND must be byte for byte what it was, and IEND must still close the file.
  // The recipe's chunk is all that lies between the two.
  EXPECT_EQ(std::string_view(withRecipe).substr(0, before.size()), before);
  EXPECT_EQ(std::string_view(withRecipe).substr(withRecipe.size() - kEndChunk.size()), kEndChunk);

  const TRecipeReading reading = ReadRecipeFrom(withRecipe);
  ASSERT_TRUE(reading.Read()) << reading.Reason;
  EXPECT_TRUE(SameRecipe(*reading.Recipe, recipe));
}

TEST(FigureRecipePng, ANewRecipeTakesThePlaceOfTheOld) {
  TFigureRecipe first = DocumentedRecipe();
  TFigureRecipe second = DocumentedRecipe();
  second.Formula = 5;
  second.Phases[0] = 12.5;
  // A text chunk of another program, under another keyword and placed before IDAT. It has to
  // outlive the replacement, in its place.
  const std::string software = Chunk("tEXt", std::string("Software") + '\0' + "a painter");
  const std::string png = std::string(kSignature) + IhdrChunk() + software + IdatChunk() + std::string(kEndChunk);
  const std::string twice = figure_export::PngWithRecipe(figure_export::PngWithRecipe(png, first), second);
  const std::vector<TChunkSeen> chunks = ChunksOf(twice);
  // One tEXt chunk after IDAT shows that the first recipe was taken out and not merely followed by
  // the second, which the reader would refuse as more than one figure.
  EXPECT_EQ(TypesOf(chunks), (std::vector<std::string>{"IHDR", "tEXt", "IDAT", "tEXt", "IEND"}));
  const TRecipeReading reading = ReadRecipeFrom(twice);
  ASSERT_TRUE(reading.Read()) << reading.Reason;
  EXPECT_TRUE(SameRecipe(*reading.Recipe, second));
}

TEST(FigureRecipePng, KeepsAndPassesOverBytesAfterIend) {
  const std::string png = MinimalPng() + "trailing";
  const std::string withRecipe = figure_export::PngWithRecipe(png, DocumentedRecipe());
  // The recipe goes in before IEND and the extra bytes remain last. ChunksOf is not used here
  // because it demands that a picture ends with IEND.
  EXPECT_EQ(withRecipe.substr(withRecipe.size() - 8), "trailing");
  const TRecipeReading reading = ReadRecipeFrom(withRecipe);
  ASSERT_TRUE(reading.Read()) << reading.Reason;
  EXPECT_TRUE(SameRecipe(*reading.Recipe, DocumentedRecipe()));
}

TEST(FigureRecipePng, RefusesToAddToWhatIsNoWholePicture) {
  const std::string png = MinimalPng();
  // In turn: no bytes at all, plain text, a picture that lacks the last byte of its end chunk, one
  // cut inside IHDR, which reaches to byte 33, and a signature with nothing behind it.
  const std::string notPictures[] = {"", "hello", png.substr(0, png.size() - 1), png.substr(0, 20),
                                     "\x89PNG\r\n\x1a\n"};
  for (const std::string& bytes : notPictures) {
    SCOPED_TRACE(bytes.size());
    EXPECT_THROW(figure_export::PngWithRecipe(bytes, DocumentedRecipe()), std::invalid_argument);
  }
}

TEST(FigureRecipePng, RefusesEveryTruncation) {
  const std::string png = figure_export::PngWithRecipe(MinimalPng(), DocumentedRecipe());
  ASSERT_TRUE(ReadRecipeFrom(png).Read());
  // Every shorter length is tried, down to a single byte. Even part of the signature has to be
  // recognised as the start of a picture, and a cut inside IEND is refused although the recipe
  // before it is complete. Length 0 is left out because an empty file counts as a text, as the
  // last line of the test checks.
  for (std::size_t length = 1; length < png.size(); ++length) {
    SCOPED_TRACE(length);
    ASSERT_TRUE(RefusedWith(ReadRecipeFrom(std::string_view(png).substr(0, length)), {"a truncated PNG picture"}));
  }
  EXPECT_TRUE(RefusedWith(ReadRecipeFrom(""), {"no [figure] section"}));
}

TEST(FigureRecipePng, RefusesWithTheReason) {
  struct TRow {
    const char* Name;
    std::string Bytes;
    std::vector<std::string> Words;
  };
  const std::string good = figure_export::PngWithRecipe(MinimalPng(), DocumentedRecipe());
  // With 8 bytes of signature and 25 of IHDR this is 33. The chunk's type begins 4 bytes further
  // on, its data 8 and its CRC 23.
  const std::size_t idat = 8 + IhdrChunk().size();  // where IDAT's length is
  std::string flippedPixel = good;
  // The first 8 skips the length and the type. The second reaches the red value, behind the
  // stream's seven bytes and the filter type, so 0x20 turns into 0x21 while the CRC stays as it
  // was.
  flippedPixel[idat + 8 + 8] ^= 0x01;
  std::string flippedText = good;
  // Between the text and IEND lie the four bytes of the CRC, so ten back from IEND is the space
  // before the = in "frame-points = 51".
  flippedText[flippedText.size() - kEndChunk.size() - 10] ^= 0x01;
  std::string wrongSignature = good;
  // The start still says PNG, so the file has to be reported as a damaged picture and not as
  // something that is no text.
  wrongSignature[5] = 'X';
  std::string hugeLength = good;
  // PNG allows lengths up to 2147483647, so this one can never be right and the picture counts as
  // damaged. The length below, 65536, is allowed but reaches past the end of the file, which makes
  // the picture truncated.
  hugeLength.replace(idat, 4, "\xFF\xFF\xFF\xFF");
  std::string longerThanThere = good;
  longerThanThere.replace(idat, 4, std::string("\x00\x01\x00\x00", 4));
  std::string badType = good;
  // The second letter of the type becomes a digit. PNG allows letters alone there, and the type is
  // judged before the CRC, which no longer fits either.
  badType[idat + 5] = '1';
  std::string wrongCrc = good;
  wrongCrc[idat + 8 + 15] ^= 0x80;  // the CRC of IDAT's 15 bytes
  const std::string idatFirst = std::string(kSignature) + IdatChunk() + IhdrChunk() + std::string(kEndChunk);
  const std::string noRecipe = MinimalPng();
  // This keyword is the beginning of the right one and the text behind it is a valid recipe, so it
  // would be read if the keyword were not compared to its end.
  const std::string otherText = std::string(kSignature) + IhdrChunk() +
                                Chunk("tEXt", std::string("abstract-generator") + '\0' + std::string(kDocumentedText)) +
                                IdatChunk() + std::string(kEndChunk);
  const std::string keywordWithoutNul =
      std::string(kSignature) + IhdrChunk() + Chunk("tEXt", "abstract-generator-figure") + std::string(kEndChunk);
  const std::string recipeChunk =
      Chunk("tEXt", std::string(figure_export::kRecipeKeyword) + '\0' + std::string(kDocumentedText));
  // The two recipes are the same and are refused even so: the reader does not choose between
  // figures, nor does it look whether they agree.
  const std::string twoRecipes =
      std::string(kSignature) + IhdrChunk() + recipeChunk + IdatChunk() + recipeChunk + std::string(kEndChunk);
  // Words separates the kinds of refusal: a damaged picture, a truncated one, a sound one without
  // a figure, and a figure whose text is refused. In the last case the text's own reason follows
  // the picture's, with line numbers that count inside the text.
  const TRow rows[] = {
      {"a pixel changed", flippedPixel, {"a damaged PNG picture", "IDAT", "CRC"}},
      {"a letter of the recipe changed", flippedText, {"a damaged PNG picture", "tEXt", "CRC"}},
      {"a wrong CRC", wrongCrc, {"a damaged PNG picture", "IDAT", "CRC"}},
      {"a wrong signature", wrongSignature, {"a damaged PNG picture", "signature"}},
      {"a chunk longer than PNG allows", hugeLength, {"a damaged PNG picture", "impossible length"}},
      {"a chunk longer than the file", longerThanThere, {"a truncated PNG picture"}},
      {"a chunk without a valid type", badType, {"a damaged PNG picture", "no valid type"}},
      {"IDAT before IHDR", idatFirst, {"a damaged PNG picture", "IHDR"}},
      {"no recipe", noRecipe, {"a PNG picture without a figure"}},
      {"text under another keyword", otherText, {"a PNG picture without a figure"}},
      {"the keyword without its NUL", keywordWithoutNul, {"a PNG picture without a figure"}},
      {"two recipes", twoRecipes, {"more than one figure"}},
      {"a recipe out of range",
       PngCarrying(WithLine("z2-step", "z2-step = 1500")),
       {"the PNG picture's figure: line 6: z2-step is 1500, outside 0 to 1000"}},
      {"a recipe of a newer format",
       PngCarrying(WithLine("format", "format = 2")),
       {"the PNG picture's figure", "format 2 is newer"}},
      {"an empty recipe", PngCarrying(""), {"the PNG picture's figure", "no [figure] section"}},
      {"a recipe in Latin-1", PngCarrying("# caf\xE9\n" + std::string(kDocumentedText)), {"not text", "0xE9"}},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Name);
    EXPECT_TRUE(RefusedWith(ReadRecipeFrom(row.Bytes), row.Words));
  }
}

// ================================================================ SVG

TEST(FigureRecipeSvg, TheElementHoldsTheText) {
  TFigureRecipe recipe = DocumentedRecipe();
  recipe.Phases[1] = -3.3e15;
  // The text stands in the element without any escaping, which works because a recipe's text has
  // neither < nor & in it.
  EXPECT_EQ(figure_export::SvgRecipeMetadata(recipe),
            "<metadata id=\"abstract-generator-figure\">" + RecipeText(recipe) + "</metadata>\n");
  const TRecipeReading reading = ReadRecipeFrom(SvgWith(figure_export::SvgRecipeMetadata(recipe)));
  ASSERT_TRUE(reading.Read()) << reading.Reason;
  EXPECT_TRUE(SameRecipe(*reading.Recipe, recipe));
}

TEST(FigureRecipeSvg, ReadsTheElementAsAnEditorMayLeaveIt) {
  struct TRow {
    const char* Name;
    std::string Svg;
  };
  const std::string text(kDocumentedText);
  std::string bracketsAsReferences = text;
  // The 8 is the length of "[figure]". One bracket is written as a decimal reference and the other
  // as a hexadecimal one, so both forms are tried.
  bracketsAsReferences.replace(bracketsAsReferences.find("[figure]"), 8, "&#91;figure&#x5D;");
  std::string equalsAsReferences = text;
  // The reference put in has no = of its own, so going on from the next character finds the next =
  // of the text and the loop comes to its end.
  for (std::size_t at = equalsAsReferences.find('='); at != std::string::npos;
       at = equalsAsReferences.find('=', at + 1))
    equalsAsReferences.replace(at, 1, "&#x3d;");
  // This element bears the same name but another id and has markup inside. It has to be passed
  // over by its id, since markup in the figure's own element is refused.
  const std::string rdf =
      "<metadata id=\"metadata7\"><rdf:RDF><cc:Work rdf:about=\"\"><dc:format>image/svg+xml</dc:format>"
      "</cc:Work></rdf:RDF></metadata>\n";
  // All the rows carry the same figure. The comment in the split text falls after 40 bytes,
  // between "for" and "mat" of the key format, so the reader must join the two parts with nothing
  // in between.
  const TRow rows[] = {
      {"as written", SvgWith(Element(text))},
      {"other attributes, single quotes, spaces in the tag",
       SvgWith("<metadata\n  class=\"x\"  id = 'abstract-generator-figure' >" + text + "</metadata >\n")},
      {"every escape XML has",
       SvgWith(Element("# &lt;b&gt; &amp; &quot;c&quot; &apos;d&apos; &#233; &#x1F300;\n" + text))},
      {"brackets as numeric references", SvgWith(Element(bracketsAsReferences))},
      {"every = as a hexadecimal reference", SvgWith(Element(equalsAsReferences))},
      {"the text in a CDATA section", SvgWith(Element("<![CDATA[" + text + "]]>"))},
      {"the text split by a comment", SvgWith(Element(text.substr(0, 40) + "<!-- kept -->" + text.substr(40)))},
      {"another metadata element first", SvgWith(rdf + Element(text))},
      {"the element before the svg element's content", "<svg>" + Element(text) + "</svg>"},
      {"a byte order mark and spaces first", "\xEF\xBB\xBF \n\t" + SvgWith(Element(text))},
      {"a decoy in a comment after the element", SvgWith(Element(text) + "<!-- <metadata id=\"x\"> -->")},
      {"CRLF line ends in the text", SvgWith(Element(Joined(LinesOf(text), "\r\n")))},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Name);
    const TRecipeReading reading = ReadRecipeFrom(row.Svg);
    ASSERT_TRUE(reading.Read()) << reading.Reason;
    EXPECT_TRUE(SameRecipe(*reading.Recipe, DocumentedRecipe()));
  }
}

TEST(FigureRecipeSvg, RefusesWithTheReason) {
  struct TRow {
    const char* Name;
    std::string Svg;
    std::vector<std::string> Words;
  };
  const std::string text(kDocumentedText);
  // A whole drawing to cut from. One row ends it before z2-step, inside the text; another keeps
  // six characters of the end tag, "</meta".
  const std::string cut = SvgWith(Element(text));
  // An element in a comment or a CDATA section is not part of the drawing's structure, and an id
  // must match in full, so those rows count as having no figure. Once the element is found,
  // whatever is wrong inside it is reported as such. The limit of 64 KiB holds for plain text and
  // for CDATA alike.
  const TRow rows[] = {
      {"no element", SvgWith(""), {"an SVG drawing without a figure"}},
      {"the element in a comment", SvgWith("<!-- " + Element(text) + " -->"), {"an SVG drawing without a figure"}},
      {"the element in a CDATA section",
       SvgWith("<![CDATA[" + Element(text) + "]]>"),
       {"an SVG drawing without a figure"}},
      {"another id", SvgWith("<metadata id=\"figure\">" + text + "</metadata>"), {"an SVG drawing without a figure"}},
      {"an id only almost the same",
       SvgWith("<metadata id=\"abstract-generator-figures\">" + text + "</metadata>"),
       {"an SVG drawing without a figure"}},
      {"an element of another name",
       SvgWith("<metadatum id=\"abstract-generator-figure\">" + text + "</metadatum>"),
       {"an SVG drawing without a figure"}},
      {"a tag that is not well formed",
       SvgWith("<metadata id=abstract-generator-figure>" + text + "</metadata>"),
       {"an SVG drawing without a figure"}},
      {"markup, not SVG", "<html><body>" + text + "</body></html>", {"no SVG drawing"}},
      {"two figures", SvgWith(Element(text) + Element(text)), {"more than one figure"}},
      {"cut short in the text", cut.substr(0, cut.find("z2-step")), {"the SVG drawing's figure", "cut short"}},
      {"cut short in the end tag", cut.substr(0, cut.find("</metadata>") + 6), {"cut short"}},
      {"cut short in a CDATA section",
       SvgWith("<metadata id=\"abstract-generator-figure\"><![CDATA[" + text),
       {"cut short"}},
      {"a damaged end tag",
       SvgWith("<metadata id=\"abstract-generator-figure\">" + text + "</metadata x>"),
       {"damaged </metadata>"}},
      {"markup in the text", SvgWith(Element("<b>bold</b>" + text)), {"the SVG drawing's figure", "markup"}},
      {"an unknown reference", SvgWith(Element("# &nbsp;\n" + text)), {"unknown reference &nbsp;"}},
      {"a lone &", SvgWith(Element("# fish & chips\n" + text)), {"an & that begins no reference"}},
      {"a reference without its ;", SvgWith(Element("# &amp\n" + text)), {"an & that begins no reference"}},
      {"a reference to NUL", SvgWith(Element("# &#0;\n" + text)), {"&#0;", "no character"}},
      {"a reference to a surrogate", SvgWith(Element("# &#xD800;\n" + text)), {"&#xD800;", "no character"}},
      {"a reference beyond Unicode", SvgWith(Element("# &#x110000;\n" + text)), {"no character"}},
      {"a reference of no digits", SvgWith(Element("# &#x;\n" + text)), {"no character"}},
      {"a reference to a control character", SvgWith(Element("# &#7;\n" + text)), {"&#7;", "no character"}},
      {"a tab by reference, then a control byte", SvgWith(Element("# &#9;\x01\n" + text)), {"control byte 0x01"}},
      {"a reference too long to be one", SvgWith(Element("# &#x000000000041;\n" + text)), {"begins no reference"}},
      {"an empty element",
       SvgWith("<metadata id=\"abstract-generator-figure\"/>"),
       {"the SVG drawing's figure", "no [figure] section"}},
      {"a text over 64 KiB",
       SvgWith(Element(std::string(figure_export::kMaxRecipeTextBytes, ' ') + text)),
       {"the SVG drawing's figure", "64 KiB"}},
      {"a text over 64 KiB in CDATA",
       SvgWith(Element("<![CDATA[" + std::string(figure_export::kMaxRecipeTextBytes, '#') + "]]>" + text)),
       {"the SVG drawing's figure", "64 KiB"}},
      {"a recipe out of range",
       SvgWith(Element(WithLine("z2-step", "z2-step = 1500"))),
       {"the SVG drawing's figure: line 6: z2-step is 1500, outside 0 to 1000"}},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Name);
    EXPECT_TRUE(RefusedWith(ReadRecipeFrom(row.Svg), row.Words));
  }
}

// ================================================================ size

TEST(FigureRecipeFile, SaysWhyAFileIsTooLarge) {
  // One shifted by 30 is 1073741824, the number the reason must show. The reason is made from the
  // size alone, so a file can be turned away without its bytes being read.
  const std::string reason = figure_export::FigureFileTooLargeReason(std::uintmax_t(1) << 30);
  EXPECT_NE(reason.find("1073741824 bytes"), std::string::npos) << reason;
  EXPECT_NE(reason.find("64 MiB"), std::string::npos) << reason;
  EXPECT_TRUE(IsPrintableText(reason));
}

TEST(FigureRecipeFile, RefusesMoreBytesThanAFigureFileHas) {
  // One byte over the limit for files. The second text is one byte over the smaller limit for
  // recipe texts and far below this one, so each limit is seen to give its own reason.
  const std::string huge(figure_export::kMaxFigureFileBytes + 1, ' ');
  EXPECT_TRUE(RefusedWith(ReadRecipeFrom(huge), {std::to_string(huge.size()) + " bytes", "64 MiB"}));
  const std::string longText(figure_export::kMaxRecipeTextBytes + 1, '#');
  EXPECT_TRUE(RefusedWith(ReadRecipeFrom(longText), {"64 KiB"}));
}

TEST(FigureRecipeFile, RefusesOtherFiles) {
  struct TRow {
    const char* Name;
    std::string Bytes;
    std::vector<std::string> Words;
  };
  // The lengths are given where the bytes contain NULs or might. The first three have bytes that
  // are no UTF-8 or are control bytes and so are no text at all; the script is a proper text and
  // fails only for want of the section.
  const TRow rows[] = {
      {"a JPEG picture", std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10), {"not text"}},
      {"a gzip file", std::string("\x1F\x8B\x08\x00", 4), {"not text"}},
      {"a PDF document", "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n", {"not text"}},
      {"a shell script", "#!/bin/sh\necho hi\n", {"no [figure] section"}},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Name);
    EXPECT_TRUE(RefusedWith(ReadRecipeFrom(row.Bytes), row.Words));
  }
}

// ================================================================ damaged files

// Bytes a mutation writes: those the readers look for more often than chance.
char MutantByte(std::mt19937_64& random) {
  constexpr std::string_view kTelling{"\0\r\n\t =[]#;-+.eE0123456789xn&<>/\"';\x80\xBF\xC3\xE2\xED\xF4\xFF", 38};
  // Half the bytes come from the telling ones and half are any byte at all.
  return random() % 2 == 0 ? kTelling[random() % kTelling.size()] : char(random());
}

// One to eight edits: a bit flipped, a byte set, inserted or deleted, a run
// of bytes deleted or repeated, the end cut off.
std::string Mutant(std::string bytes, std::mt19937_64& random) {
  const int edits = 1 + int(random() % 8);
  for (int edit = 0; edit < edits; ++edit) {
    // Earlier edits may have removed everything, and a remainder by 0 is undefined. Position 0 is
    // valid in an empty string for inserting and for erasing a run, so those edits need no check
    // of their own.
    const std::size_t at = bytes.empty() ? 0 : std::size_t(random() % bytes.size());
    switch (random() % 7) {
      case 0:
        if (!bytes.empty()) bytes[at] = char(bytes[at] ^ (1 << (random() % 8)));
        break;
      case 1:
        if (!bytes.empty()) bytes[at] = MutantByte(random);
        break;
      case 2: bytes.insert(bytes.begin() + std::ptrdiff_t(at), MutantByte(random)); break;
      case 3:
        if (!bytes.empty()) bytes.erase(at, 1);
        break;
      // Up to 15 bytes go, fewer at the end of the string. A count of 0 changes nothing, so a
      // mutant may still equal the file it was made from and be read correctly.
      case 4: bytes.erase(at, std::size_t(random() % 16)); break;
      // A copy of up to 31 bytes is put in front of the same bytes, which can double a key, a line
      // feed or part of a chunk.
      case 5: bytes.insert(at, bytes.substr(at, std::size_t(random() % 32))); break;
      default:
        // A cut also throws away what earlier edits did behind it. It happens once in 28 edits on
        // average; the other times this edit does nothing.
        if (random() % 4 == 0) bytes.resize(at);
        break;
    }
  }
  return bytes;
}

// Counted for one kind of file at a time. A recipe text is read in two ways and so adds two to the
// sum.
struct TMutantCounts {
  int Read = 0;
  int Refused = 0;
};

// A mutant either gives a recipe whose every value is in range and whose
// text reads back to the same, or a reason a person can be shown.
void CheckMutant(const TRecipeReading& reading, std::string_view mutant, TMutantCounts& counts) {
  using namespace figure_export;
  if (!reading.Read()) {
    ++counts.Refused;
    ASSERT_FALSE(reading.Reason.empty());
    ASSERT_TRUE(IsPrintableText(reading.Reason)) << reading.Reason;
    // The bound keeps a damaged value of any length from being quoted whole in the message.
    ASSERT_LT(reading.Reason.size(), 300u) << reading.Reason;
    return;
  }
  ++counts.Read;
  const TFigureRecipe& r = *reading.Recipe;
  // The beginning of the mutant is enough to recognise it in a failure; the seed printed by the
  // test brings back the rest.
  const std::string seen = "mutant:\n" + std::string(mutant.substr(0, 2000));
  // The reader promises values within range whatever the bytes were, so code that draws the figure
  // can rely on them. Each value is checked against the range of its own key.
  ASSERT_TRUE(kFormulaRange.Holds(r.Formula)) << seen;
  ASSERT_TRUE(kZ1StepRange.Holds(r.Steps.Z1) && kZ2StepRange.Holds(r.Steps.Z2) && kZ3StepRange.Holds(r.Steps.Z3) &&
              kZ4StepRange.Holds(r.Steps.Z4))
      << seen;
  ASSERT_TRUE(kGainRange.Holds(r.Gains.G1) && kGainRange.Holds(r.Gains.G2) && kGainRange.Holds(r.Gains.G3) &&
              kGainRange.Holds(r.Gains.G4))
      << seen;
  ASSERT_TRUE(kFramePointsRange.Holds(r.FramePoints)) << seen;
  for (const double phase : r.Phases) ASSERT_TRUE(std::isfinite(phase)) << seen;
  // A recipe that was read must also be one that can be written: its text is accepted, gives the
  // same bits and is stable from then on.
  const std::string text = RecipeText(r);
  const TRecipeReading again = ReadRecipeText(text);
  ASSERT_TRUE(again.Read()) << again.Reason << "\n" << seen;
  ASSERT_TRUE(SameRecipe(*again.Recipe, r)) << seen;
  ASSERT_EQ(RecipeText(*again.Recipe), text) << seen;
}

int MutantsFromEnvironment(int fallback) {
  const char* text = std::getenv("AG_FUZZ_MUTANTS");
  if (!text || !*text) return fallback;
  const long count = std::strtol(text, nullptr, 10);
  // Text that is no number gives 0 and falls back like a negative count does, so a mistyped
  // variable cannot turn the run into one that tests nothing.
  return count > 0 ? int(count) : fallback;
}

TEST(FigureRecipeMutants, NoneCrashesHangsOrReadsOutOfRange) {
  const std::uint64_t seed = SeedFromEnvironment();
  const int perKind = MutantsFromEnvironment(10000);
  std::printf("[ mutants  ] seed %llu, %d of each kind; replay with AG_FUZZ_SEED=%llu (AG_FUZZ_MUTANTS=%d)\n",
              static_cast<unsigned long long>(seed), perKind, static_cast<unsigned long long>(seed), perKind);
  // The line has to be out before the first mutant is read. If the program crashed or had to be
  // stopped, text still in the buffer would be lost, and the seed with it.
  std::fflush(stdout);
  SCOPED_TRACE("mutant seed " + std::to_string(seed));
  // One generator serves all the kinds in turn, so what a later kind gets depends on how many
  // mutants the earlier ones used. A replay therefore needs the same count as well as the same
  // seed.
  std::mt19937_64 random(seed);
  // The member Mutant has the name of the function above. The lambdas below call that function;
  // the member is reached through kind.Mutant. They capture nothing, which is what lets them turn
  // into plain function pointers.
  struct TKind {
    const char* Name;
    // A damaged file of the kind, made from a valid one that carries `recipe`.
    std::string (*Mutant)(const TFigureRecipe& recipe, std::mt19937_64& random);
    bool AsText;  // read with ReadRecipeText besides
  };
  const TKind kinds[] = {
      {"recipe texts", [](const TFigureRecipe& r, std::mt19937_64& random) { return Mutant(RecipeText(r), random); },
       true},
      {"PNG pictures",
       [](const TFigureRecipe& r, std::mt19937_64& random) {
         // The recipe is put into the picture first and the damage done after, so it can fall on
         // the signature, on a length, on the pixel or on the recipe.
         return Mutant(figure_export::PngWithRecipe(MinimalPng(), r), random);
       },
       false},
      // The CRC turns away nearly every damaged chunk; these carry a damaged
      // text under a right CRC, so that the damage reaches the text's reader.
      {"PNG pictures with damaged text under a right CRC",
       [](const TFigureRecipe& r, std::mt19937_64& random) { return PngCarrying(Mutant(RecipeText(r), random)); },
       false},
      {"SVG drawings",
       [](const TFigureRecipe& r, std::mt19937_64& random) {
         // The whole drawing is damaged, so the edits reach the tags and the id of the element as
         // well as the text.
         return Mutant(SvgWith(figure_export::SvgRecipeMetadata(r)), random);
       },
       false},
  };
  for (const TKind& kind : kinds) {
    SCOPED_TRACE(kind.Name);
    TMutantCounts counts;
    for (int n = 0; n < perKind; ++n) {
      const std::string mutant = kind.Mutant(RandomRecipe(random), random);
      // A fatal assertion inside CheckMutant leaves only that function. The macro passes it on and
      // ends the test at the first bad mutant.
      ASSERT_NO_FATAL_FAILURE(CheckMutant(ReadRecipeFrom(mutant), mutant, counts));
      if (kind.AsText) {
        // ReadRecipeFrom also takes pictures and drawings, so it has to tell the kind of file from
        // its bytes. The direct call tries the text's reader on the same mutant without that step.
        ASSERT_NO_FATAL_FAILURE(CheckMutant(ReadRecipeText(mutant), mutant, counts));
      }
    }
    std::printf("[ mutants  ] %s: %d read, %d refused\n", kind.Name, counts.Read, counts.Refused);
    // Both ways out are taken: a reader that refused everything, or took
    // everything, would not be tested by this run.
    EXPECT_GT(counts.Refused, 0);
    // Small damage to a comment or a digit often leaves a valid text, so some of these must be
    // read. The other kinds are not held to that; for a picture, the CRC leaves little that can be
    // damaged and still pass.
    if (kind.AsText) {
      EXPECT_GT(counts.Read, 0);
    }
  }
}

}  // namespace
