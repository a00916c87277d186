#include "FigureRecipe.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <system_error>
#include <utility>
#include <vector>

namespace figure_export {

namespace {

using TWholeField = int& (*)(TFigureRecipe&);
using TPhaseField = double& (*)(TFigureRecipe&);
using TSwitchField = bool& (*)(TFigureRecipe&);

// One key of the [figure] section; exactly one of the fields is set.
struct TKey {
  std::string_view Name;
  TRecipeRange Range;  // of a whole number
  TWholeField Whole;
  TPhaseField Phase;
  TSwitchField Switch;
};

constexpr TKey WholeKey(std::string_view name, TRecipeRange range, TWholeField field) {
  return TKey{name, range, field, nullptr, nullptr};
}
constexpr TKey PhaseKey(std::string_view name, TPhaseField field) { return TKey{name, {}, nullptr, field, nullptr}; }
constexpr TKey SwitchKey(std::string_view name, TSwitchField field) { return TKey{name, {}, nullptr, nullptr, field}; }

constexpr std::string_view kHeading = "# Abstract Generator figure";
constexpr std::string_view kSectionName = "figure";
constexpr std::string_view kFormatKey = "format";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// Longer values are cut short where a reason quotes them.
constexpr std::size_t kMostQuotedBytes = 40;

// The keys after format, in the order the text is written.
constexpr std::array kKeys{
    WholeKey("formula", kFormulaRange, [](TFigureRecipe& r) -> int& { return r.Formula; }),
    WholeKey("z1-step", kZ1StepRange, [](TFigureRecipe& r) -> int& { return r.Steps.Z1; }),
    WholeKey("z2-step", kZ2StepRange, [](TFigureRecipe& r) -> int& { return r.Steps.Z2; }),
    WholeKey("z3-step", kZ3StepRange, [](TFigureRecipe& r) -> int& { return r.Steps.Z3; }),
    WholeKey("z4-step", kZ4StepRange, [](TFigureRecipe& r) -> int& { return r.Steps.Z4; }),
    WholeKey("g1", kGainRange, [](TFigureRecipe& r) -> int& { return r.Gains.G1; }),
    WholeKey("g2", kGainRange, [](TFigureRecipe& r) -> int& { return r.Gains.G2; }),
    WholeKey("g3", kGainRange, [](TFigureRecipe& r) -> int& { return r.Gains.G3; }),
    WholeKey("g4", kGainRange, [](TFigureRecipe& r) -> int& { return r.Gains.G4; }),
    PhaseKey("z1-phase", [](TFigureRecipe& r) -> double& { return r.Phases[0]; }),
    PhaseKey("z2-phase", [](TFigureRecipe& r) -> double& { return r.Phases[1]; }),
    PhaseKey("z3-phase", [](TFigureRecipe& r) -> double& { return r.Phases[2]; }),
    PhaseKey("z4-phase", [](TFigureRecipe& r) -> double& { return r.Phases[3]; }),
    SwitchKey("flicker", [](TFigureRecipe& r) -> bool& { return r.Flicker; }),
    SwitchKey("points", [](TFigureRecipe& r) -> bool& { return r.Points; }),
    WholeKey("frame-points", kFramePointsRange, [](TFigureRecipe& r) -> int& { return r.FramePoints; }),
};

// The shortest text that reads back as the same double; -0 as "-0".
void AppendPhase(std::string& out, double value) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  out.append(text, result.ptr);
}

TRecipeReading Refused(std::string reason) { return TRecipeReading{std::nullopt, std::move(reason)}; }

// ---------------------------------------------------------------- bytes

// The length of the UTF-8 character that begins at `at`, or 0 where none
// does: overlong forms, surrogates and code points beyond U+10FFFF are none.
std::size_t CharacterLength(std::string_view text, std::size_t at) {
  const auto lead = std::uint8_t(text[at]);
  std::size_t length = 0;
  std::uint8_t low = 0x80;  // the range of the second byte
  std::uint8_t high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (text.size() - at < length) return 0;
  const auto second = std::uint8_t(text[at + 1]);
  if (second < low || second > high) return 0;
  for (std::size_t k = 2; k < length; ++k)
    if ((std::uint8_t(text[at + k]) & 0xC0) != 0x80) return 0;
  return length;
}

std::string HexByte(std::uint8_t byte) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  return std::string("0x") + kDigits[byte >> 4] + kDigits[byte & 0xF];
}

// Why `text` is not text, if it is not: it holds a NUL or another control
// byte (but a tab, a line feed, or a carriage return ending a line), or bytes
// that are not UTF-8. Bytes are counted from 1, as an editor counts.
std::optional<std::string> NotTextReason(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    const auto byte = std::uint8_t(text[at]);
    const auto where = [at] { return " (byte " + std::to_string(at + 1) + ")"; };
    if (byte == 0) return "this is not text: it holds a NUL byte" + where() + ", as binary files do";
    if (byte < 0x80) {
      const bool lineEnd = byte == '\n' || (byte == '\r' && (at + 1 == text.size() || text[at + 1] == '\n'));
      if ((byte < 0x20 || byte == 0x7F) && byte != '\t' && !lineEnd)
        return "this is not text: it holds the control byte " + HexByte(byte) + where();
      ++at;
      continue;
    }
    const std::size_t length = CharacterLength(text, at);
    if (length == 0) return "this is not text: the byte " + HexByte(byte) + where() + " is not UTF-8";
    at += length;
  }
  return std::nullopt;
}

// ---------------------------------------------------------------- lines

std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// `text` (valid UTF-8, no control bytes but tabs) as a reason shows it: cut
// at a character's start after at most kMostQuotedBytes, a tab as a space.
std::string Shown(std::string_view text) {
  std::size_t end = text.size();
  if (end > kMostQuotedBytes) {
    end = kMostQuotedBytes;
    while (end > 0 && (std::uint8_t(text[end]) & 0xC0) == 0x80) --end;
  }
  std::string shown(text.substr(0, end));
  std::replace(shown.begin(), shown.end(), '\t', ' ');
  return end < text.size() ? shown + "..." : shown;
}

std::string Quoted(std::string_view text) { return "\"" + Shown(text) + "\""; }

std::string LinePrefix(int line) { return "line " + std::to_string(line) + ": "; }

struct TLine {
  int Number;             // from 1
  std::string_view Text;  // trimmed, without its line end
};

std::vector<TLine> LinesOf(std::string_view text) {
  std::vector<TLine> lines;
  int number = 0;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(TLine{++number, Trimmed(line)});
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return lines;
}

bool IsComment(std::string_view line) { return line.empty() || line[0] == '#' || line[0] == ';'; }

// A section's header: "[name]", spaces allowed inside the brackets.
bool IsHeader(std::string_view line) { return line.size() >= 2 && line.front() == '[' && line.back() == ']'; }
std::string_view SectionName(std::string_view header) { return Trimmed(header.substr(1, header.size() - 2)); }

struct TEntry {
  int Line;
  std::string_view Key;
  std::string_view Value;
};

// The key = value lines of the [figure] section, in order, and the first line
// that is none of a comment, a blank line, that section's header or one of
// its keys. Lines after that one are still gathered: their format key may
// say why they are laid out otherwise.
std::optional<std::string> GatherEntries(const std::vector<TLine>& lines, std::vector<TEntry>& entries) {
  std::optional<std::string> problem;
  const auto note = [&problem](int line, std::string reason) {
    if (!problem) problem = LinePrefix(line) + reason;
  };
  int sectionLine = 0;  // of [figure], once seen
  bool inSection = false;
  for (const TLine& line : lines) {
    const std::string_view text = line.Text;
    if (IsComment(text)) continue;
    if (text[0] == '[') {
      inSection = false;
      if (!IsHeader(text)) {
        note(line.Number, "a section's name without its closing ]");
      } else if (SectionName(text) != kSectionName) {
        note(line.Number, "an unknown section [" + Shown(SectionName(text)) + "]; a figure text has only [figure]");
      } else if (sectionLine != 0) {
        note(line.Number, "a second [figure] section (the first is on line " + std::to_string(sectionLine) + ")");
      } else {
        sectionLine = line.Number;
        inSection = true;
      }
      continue;
    }
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) {
      note(line.Number, Quoted(text) + " is not of the form key = value");
      continue;
    }
    const std::string_view key = Trimmed(text.substr(0, equals));
    if (key.empty()) {
      note(line.Number, "a value without a key");
    } else if (!inSection) {
      note(line.Number,
           "the key " + Quoted(key) +
               (sectionLine == 0 ? " comes before the [figure] section" : " is outside the [figure] section"));
    } else {
      entries.push_back(TEntry{line.Number, key, Trimmed(text.substr(equals + 1))});
    }
  }
  return problem;
}

// ---------------------------------------------------------------- values

std::string Named(const TEntry& entry) { return LinePrefix(entry.Line) + std::string(entry.Key); }

// What follows a number that reads only in part.
std::string AfterTheNumber(const TEntry& entry, const char* end) {
  const std::string_view rest(end, std::size_t(entry.Value.data() + entry.Value.size() - end));
  return Named(entry) + " is " + Quoted(entry.Value) + ": " + Quoted(rest) + " follows the number";
}

// The whole number `entry` holds, into `value`; one too large for a long long
// comes back as the largest (or smallest) one, which no range holds.
std::optional<std::string> ReadWholeNumber(const TEntry& entry, long long& value) {
  const std::string_view text = entry.Value;
  if (text.empty()) return Named(entry) + " has no value";
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error == std::errc::invalid_argument) return Named(entry) + " is " + Quoted(text) + ", not a whole number";
  if (stop != end) {
    if (*stop == '.' || *stop == 'e' || *stop == 'E')
      return Named(entry) + " is " + Quoted(text) + ", not a whole number";
    return AfterTheNumber(entry, stop);
  }
  if (error == std::errc::result_out_of_range) value = text[0] == '-' ? LLONG_MIN : LLONG_MAX;
  return std::nullopt;
}

std::optional<std::string> ReadWhole(const TEntry& entry, TRecipeRange range, int& field) {
  long long value = 0;
  if (auto problem = ReadWholeNumber(entry, value)) return problem;
  if (value < range.Min || value > range.Max)
    return Named(entry) + " is " + Shown(entry.Value) + ", outside " + std::to_string(range.Min) + " to " +
           std::to_string(range.Max);
  field = int(value);
  return std::nullopt;
}

// Whether a decimal number that no double holds is too large for one, rather
// than too near 0: where its first significant digit stands (0 for the
// units), moved by its exponent.
bool TooLarge(std::string_view number) {
  std::size_t at = number.starts_with('-') ? 1 : 0;
  const auto digit = [&number](std::size_t k) { return k < number.size() && number[k] >= '0' && number[k] <= '9'; };
  long long integerDigits = 0;  // significant ones
  for (; digit(at); ++at)
    if (integerDigits > 0 || number[at] != '0') ++integerDigits;
  long long place = integerDigits - 1;
  if (integerDigits == 0 && at < number.size() && number[at] == '.')
    for (++at; at < number.size() && number[at] == '0'; ++at) --place;
  while (digit(at) || (at < number.size() && number[at] == '.')) ++at;
  long long exponent = 0;
  if (at < number.size() && (number[at] == 'e' || number[at] == 'E')) {
    ++at;
    const bool negative = at < number.size() && number[at] == '-';
    if (at < number.size() && (number[at] == '-' || number[at] == '+')) ++at;
    for (; digit(at); ++at) exponent = std::min(exponent * 10 + (number[at] - '0'), 1000000LL);
    if (negative) exponent = -exponent;
  }
  return place + exponent > 0;
}

std::optional<std::string> ReadPhase(const TEntry& entry, double& field) {
  const std::string_view text = entry.Value;
  if (text.empty()) return Named(entry) + " has no value";
  const char* end = text.data() + text.size();
  double value = 0.0;
  const auto [stop, error] = std::from_chars(text.data(), end, value, std::chars_format::general);
  if (error == std::errc::invalid_argument) return Named(entry) + " is " + Quoted(text) + ", not a number";
  if (stop != end) return AfterTheNumber(entry, stop);
  if (error == std::errc::result_out_of_range)
    return Named(entry) + " is " + Shown(text) +
           (TooLarge(text) ? ", too large (the largest is about 1.8e308)"
                           : ", too near 0 (the nearest to 0 but 0 is about 4.9e-324)");
  if (!std::isfinite(value)) return Named(entry) + " is " + Shown(text) + ", not a finite number";
  field = value;
  return std::nullopt;
}

std::optional<std::string> ReadSwitch(const TEntry& entry, bool& field) {
  if (entry.Value == "on") {
    field = true;
  } else if (entry.Value == "off") {
    field = false;
  } else {
    return Named(entry) + " is " + Quoted(entry.Value) + "; it is on or off";
  }
  return std::nullopt;
}

std::optional<std::string> ReadValue(const TEntry& entry, const TKey& key, TFigureRecipe& recipe) {
  if (key.Whole) return ReadWhole(entry, key.Range, key.Whole(recipe));
  if (key.Phase) return ReadPhase(entry, key.Phase(recipe));
  return ReadSwitch(entry, key.Switch(recipe));
}

// The reason for the first format key of the section, if it names a newer
// format: whatever else is wrong, that is why this program cannot read it.
std::optional<std::string> NewerFormatReason(const std::vector<TEntry>& entries) {
  for (const TEntry& entry : entries) {
    if (entry.Key != kFormatKey) continue;
    long long format = 0;
    if (ReadWholeNumber(entry, format) || format <= kRecipeFormat) return std::nullopt;
    return "format " + Shown(entry.Value) + " is newer than this program reads (" + std::to_string(kRecipeFormat) + ")";
  }
  return std::nullopt;
}

std::optional<std::string> ReadFormat(const TEntry& entry) {
  long long format = 0;
  if (auto problem = ReadWholeNumber(entry, format)) return problem;
  if (format != kRecipeFormat)
    return Named(entry) + " is " + Shown(entry.Value) + ", not a format of figure texts (this program reads " +
           std::to_string(kRecipeFormat) + ")";
  return std::nullopt;
}

std::string MissingKeysReason(const std::vector<std::string_view>& missing) {
  if (missing.size() == 1) return "the key " + std::string(missing[0]) + " is missing";
  std::string reason = "these keys are missing:";
  for (std::size_t k = 0; k < missing.size(); ++k) reason += std::string(k == 0 ? " " : ", ") + std::string(missing[k]);
  return reason;
}

}  // namespace

std::string RecipeText(const TFigureRecipe& recipe) {
  TFigureRecipe fields = recipe;  // the key table reaches fields through a reference
  std::string text;
  text.reserve(512);
  text += kHeading;
  text += "\n[";
  text += kSectionName;
  text += "]\n";
  text += kFormatKey;
  text += " = " + std::to_string(kRecipeFormat) + "\n";
  for (const TKey& key : kKeys) {
    text += key.Name;
    text += " = ";
    if (key.Whole) {
      text += std::to_string(key.Whole(fields));
    } else if (key.Phase) {
      AppendPhase(text, key.Phase(fields));
    } else {
      text += key.Switch(fields) ? "on" : "off";
    }
    text += '\n';
  }
  return text;
}

TRecipeReading ReadRecipeText(std::string_view text) {
  if (text.size() > kMaxRecipeTextBytes)
    return Refused("the text is " + std::to_string(text.size()) + " bytes, more than the " +
                   std::to_string(kMaxRecipeTextBytes) + " (64 KiB) a figure text may have");
  if (auto reason = NotTextReason(text)) return Refused(std::move(*reason));
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());

  const std::vector<TLine> lines = LinesOf(text);
  const bool hasSection = std::any_of(lines.begin(), lines.end(), [](const TLine& line) {
    return IsHeader(line.Text) && SectionName(line.Text) == kSectionName;
  });
  if (!hasSection) return Refused("there is no [figure] section: this is not a figure text");

  std::vector<TEntry> entries;
  const std::optional<std::string> layoutProblem = GatherEntries(lines, entries);
  if (auto reason = NewerFormatReason(entries)) return Refused(std::move(*reason));
  if (layoutProblem) return Refused(*layoutProblem);

  TFigureRecipe recipe;
  int formatLine = 0;  // where each key was first given; 0: not yet
  std::array<int, kKeys.size()> keyLines{};
  for (const TEntry& entry : entries) {
    int* firstLine = nullptr;
    const TKey* key = nullptr;
    if (entry.Key == kFormatKey) {
      firstLine = &formatLine;
    } else {
      const auto found =
          std::find_if(kKeys.begin(), kKeys.end(), [&entry](const TKey& k) { return k.Name == entry.Key; });
      if (found == kKeys.end()) return Refused(LinePrefix(entry.Line) + "unknown key " + Quoted(entry.Key));
      key = &*found;
      firstLine = &keyLines[std::size_t(found - kKeys.begin())];
    }
    if (*firstLine != 0)
      return Refused(Named(entry) + " is given twice (first on line " + std::to_string(*firstLine) + ")");
    *firstLine = entry.Line;
    if (auto problem = key ? ReadValue(entry, *key, recipe) : ReadFormat(entry)) return Refused(std::move(*problem));
  }

  std::vector<std::string_view> missing;
  if (formatLine == 0) missing.push_back(kFormatKey);
  for (std::size_t k = 0; k < kKeys.size(); ++k)
    if (keyLines[k] == 0) missing.push_back(kKeys[k].Name);
  if (!missing.empty()) return Refused(MissingKeysReason(missing));
  return TRecipeReading{recipe, {}};
}

}  // namespace figure_export
