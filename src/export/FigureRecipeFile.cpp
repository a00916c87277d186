// The recipe in the files the program writes, and read back from any file's
// bytes (declared in FigureRecipe.h).

#include "FigureRecipe.h"

#include <charconv>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "Crc32.h"

namespace figure_export {

namespace {

TRecipeReading Refused(std::string reason) { return TRecipeReading{std::nullopt, std::move(reason)}; }

// A reading of the text a file carries, its reason saying where the text was.
TRecipeReading Carried(std::string_view carrier, TRecipeReading reading) {
  if (!reading.Read()) reading.Reason = std::string(carrier) + ": " + reading.Reason;
  return reading;
}

// ---------------------------------------------------------------- PNG

constexpr std::string_view kPngSignature{"\x89PNG\r\n\x1a\n", 8};
// Length, type and CRC: 4 bytes each.
constexpr std::size_t kChunkFrameBytes = 12;
// A chunk's length is at most 2^31 - 1.
constexpr std::uint32_t kMostChunkLength = 0x7FFFFFFF;
constexpr std::string_view kTextChunk = "tEXt";

struct TPngChunk {
  std::size_t Start;  // of its length field
  std::string_view Type;
  std::string_view Data;
};

std::uint32_t BigEndian32(std::string_view bytes, std::size_t at) {
  return std::uint32_t(std::uint8_t(bytes[at])) << 24 | std::uint32_t(std::uint8_t(bytes[at + 1])) << 16 |
         std::uint32_t(std::uint8_t(bytes[at + 2])) << 8 | std::uint32_t(std::uint8_t(bytes[at + 3]));
}

void AppendBigEndian32(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += char(std::uint8_t(value >> shift));
}

bool IsChunkType(std::string_view type) {
  for (const char c : type)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
  return true;
}

std::string ChunkAt(std::string_view type, std::size_t start) {
  return "its " + std::string(type) + " chunk at byte " + std::to_string(start + 1);
}

// Walks the picture's chunks, IHDR first, through IEND, handing each to
// `visit` once its length and CRC are checked; the reason it cannot, if it
// cannot. Nothing is kept per chunk: a file of millions of empty chunks costs
// no more memory than one.
template <typename TVisit>
std::string WalkPng(std::string_view png, TVisit visit) {
  const std::string truncated = "a truncated PNG picture: it ends before its last chunk";
  if (!png.starts_with(kPngSignature))
    return kPngSignature.starts_with(png) ? truncated : "a damaged PNG picture: its signature is wrong";
  std::size_t at = kPngSignature.size();
  for (bool first = true;; first = false) {
    const std::size_t left = png.size() - at;
    if (left < kChunkFrameBytes) return truncated;
    const std::uint32_t length = BigEndian32(png, at);
    const std::string_view type = png.substr(at + 4, 4);
    if (!IsChunkType(type))
      return "a damaged PNG picture: the chunk at byte " + std::to_string(at + 1) + " has no valid type";
    if (length > kMostChunkLength)
      return "a damaged PNG picture: " + ChunkAt(type, at) + " claims an impossible length";
    if (left - kChunkFrameBytes < length) return truncated;
    if (Crc32(png.substr(at + 4, 4 + std::size_t(length))) != BigEndian32(png, at + 8 + length))
      return "a damaged PNG picture: " + ChunkAt(type, at) + " fails its CRC check";
    if (first && type != "IHDR") return "a damaged PNG picture: it does not begin with its IHDR chunk";
    visit(TPngChunk{at, type, png.substr(at + 8, length)});
    at += kChunkFrameBytes + length;
    if (type == "IEND") return {};
  }
}

// A tEXt chunk's data is its keyword, a NUL and its text.
bool IsRecipeChunk(const TPngChunk& chunk) {
  return chunk.Type == kTextChunk && chunk.Data.size() > kRecipeKeyword.size() &&
         chunk.Data.starts_with(kRecipeKeyword) && chunk.Data[kRecipeKeyword.size()] == '\0';
}

TRecipeReading ReadPng(std::string_view png) {
  std::optional<std::string_view> text;
  bool several = false;
  const std::string reason = WalkPng(png, [&](const TPngChunk& chunk) {
    if (!IsRecipeChunk(chunk)) return;
    several = several || text.has_value();
    text = chunk.Data.substr(kRecipeKeyword.size() + 1);
  });
  if (!reason.empty()) return Refused(reason);
  if (several) return Refused("a PNG picture with more than one figure");
  if (!text) return Refused("a PNG picture without a figure");
  return Carried("the PNG picture's figure", ReadRecipeText(*text));
}

// ---------------------------------------------------------------- SVG

constexpr std::string_view kMetadataName = "metadata";
constexpr std::string_view kSvgFigure = "the SVG drawing's figure";

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Whether a tag named `name` opens at `at`: '<', the name, then a space, '>' or '/'.
bool OpensTag(std::string_view markup, std::size_t at, std::string_view name) {
  const std::size_t after = at + 1 + name.size();
  if (after >= markup.size() || markup[at] != '<' || markup.substr(at + 1, name.size()) != name) return false;
  return IsSpace(markup[after]) || markup[after] == '>' || markup[after] == '/';
}

bool HoldsTag(std::string_view markup, std::string_view name) {
  for (std::size_t at = markup.find('<'); at != std::string_view::npos; at = markup.find('<', at + 1))
    if (OpensTag(markup, at, name)) return true;
  return false;
}

// Past the first `end` from `at`, or npos.
std::size_t SkipPast(std::string_view markup, std::size_t at, std::string_view end) {
  const std::size_t found = markup.find(end, at);
  return found == std::string_view::npos ? found : found + end.size();
}

struct TStartTag {
  std::optional<std::string_view> Id;  // as written, references and all
  std::size_t End = 0;                 // past its '>'
  bool Empty = false;                  // "/>": no content
};

// The start tag whose attributes begin at `at`, or nullopt where it is not
// well formed: name = "value" or 'value' pairs up to '>' or "/>". No '<' is
// in a tag, so the reading stops at the next one: the search for tags reads
// each byte at most twice, whatever the markup.
std::optional<TStartTag> ReadStartTag(std::string_view markup, std::size_t at) {
  TStartTag tag;
  const auto skipSpaces = [&] {
    while (at < markup.size() && IsSpace(markup[at])) ++at;
  };
  for (;;) {
    skipSpaces();
    if (at >= markup.size()) return std::nullopt;
    if (markup[at] == '>' || markup.substr(at, 2) == "/>") {
      tag.Empty = markup[at] == '/';
      tag.End = at + (tag.Empty ? 2 : 1);
      return tag;
    }
    const std::size_t nameStart = at;
    while (at < markup.size() && !IsSpace(markup[at]) && markup[at] != '=' && markup[at] != '>' && markup[at] != '/' &&
           markup[at] != '<')
      ++at;
    const std::string_view name = markup.substr(nameStart, at - nameStart);
    skipSpaces();
    if (name.empty() || at >= markup.size() || markup[at] != '=') return std::nullopt;
    ++at;
    skipSpaces();
    if (at >= markup.size() || (markup[at] != '"' && markup[at] != '\'')) return std::nullopt;
    const char quote[] = {markup[at], '<', '\0'};
    const std::size_t close = markup.find_first_of(quote, at + 1);
    if (close == std::string_view::npos || markup[close] == '<') return std::nullopt;
    if (name == "id") tag.Id = markup.substr(at + 1, close - at - 1);
    at = close + 1;
  }
}

void AppendUtf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out += char(code);
  } else if (code < 0x800) {
    out += char(0xC0 | (code >> 6));
    out += char(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += char(0xE0 | (code >> 12));
    out += char(0x80 | ((code >> 6) & 0x3F));
    out += char(0x80 | (code & 0x3F));
  } else {
    out += char(0xF0 | (code >> 18));
    out += char(0x80 | ((code >> 12) & 0x3F));
    out += char(0x80 | ((code >> 6) & 0x3F));
    out += char(0x80 | (code & 0x3F));
  }
}

// The characters XML allows.
bool IsXmlCharacter(std::uint32_t code) {
  return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
         (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

// The character a numeric reference's name ("#65", "#x41") stands for, or nullopt.
std::optional<std::uint32_t> NumericReference(std::string_view name) {
  const bool hex = name.starts_with("#x");
  const std::string_view digits = name.substr(hex ? 2 : 1);
  std::uint32_t code = 0;
  const auto [stop, error] = std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
  if (digits.empty() || error != std::errc() || stop != digits.data() + digits.size() || !IsXmlCharacter(code))
    return std::nullopt;
  return code;
}

bool IsReferenceName(std::string_view name) {
  if (name.empty()) return false;
  for (const char c : name)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '#')) return false;
  return true;
}

// A figure's element longer than any text read is refused as soon as that is
// plain, before the rest of it is copied.
std::string TooLongReason() {
  return std::string(kSvgFigure) + " is longer than the " + std::to_string(kMaxRecipeTextBytes) +
         " bytes (64 KiB) a figure text may have";
}

// `text` with its references replaced by the characters they stand for.
std::optional<std::string> AppendUnescaped(std::string& out, std::string_view text) {
  // The longest reference name read: "#x10FFFF" and a few leading zeros.
  constexpr std::size_t kLongestName = 10;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (out.size() > kMaxRecipeTextBytes) return TooLongReason();
    if (text[at] != '&') {
      out += text[at];
      continue;
    }
    // Looked for only as far as the longest name, so that many a lone & cost no more than one.
    const std::size_t semicolon = text.substr(at + 1, kLongestName + 1).find(';');
    const std::string_view name =
        semicolon == std::string_view::npos ? std::string_view{} : text.substr(at + 1, semicolon);
    if (!IsReferenceName(name)) return std::string(kSvgFigure) + " holds an & that begins no reference";
    if (name == "lt") {
      out += '<';
    } else if (name == "gt") {
      out += '>';
    } else if (name == "amp") {
      out += '&';
    } else if (name == "quot") {
      out += '"';
    } else if (name == "apos") {
      out += '\'';
    } else if (name[0] == '#') {
      const std::optional<std::uint32_t> code = NumericReference(name);
      if (!code)
        return std::string(kSvgFigure) + " holds the reference &" + std::string(name) +
               ";, which stands for no character";
      AppendUtf8(out, *code);
    } else {
      return std::string(kSvgFigure) + " holds the unknown reference &" + std::string(name) + ";";
    }
    at += 1 + name.size();
  }
  return std::nullopt;
}

// The text of the element whose content begins at `at`, up to its end tag,
// into `text`, and where the end tag ends into `end`; or why it cannot be read.
// Its content is text, references and CDATA sections (comments are passed over).
std::optional<std::string> ReadContent(std::string_view markup, std::size_t at, std::string& text, std::size_t& end) {
  const std::string cutShort = std::string(kSvgFigure) + " is cut short: its </metadata> is missing";
  for (;;) {
    const std::size_t open = markup.find('<', at);
    if (open == std::string_view::npos) return cutShort;
    if (auto problem = AppendUnescaped(text, markup.substr(at, open - at))) return problem;
    const std::string_view rest = markup.substr(open);
    for (const std::string_view opening :
         {std::string_view("<![CDATA["), std::string_view("<!--"), std::string_view("</metadata")})
      if (rest.size() < opening.size() && opening.starts_with(rest)) return cutShort;
    if (rest.starts_with("<![CDATA[")) {
      const std::size_t close = markup.find("]]>", open + 9);
      if (close == std::string_view::npos) return cutShort;
      if (close - open - 9 > kMaxRecipeTextBytes) return TooLongReason();
      text.append(markup.substr(open + 9, close - open - 9));
      at = close + 3;
    } else if (rest.starts_with("<!--")) {
      at = SkipPast(markup, open + 4, "-->");
      if (at == std::string_view::npos) return cutShort;
    } else if (rest.starts_with("</") && rest.substr(2).starts_with(kMetadataName)) {
      std::size_t close = open + 2 + kMetadataName.size();
      while (close < markup.size() && IsSpace(markup[close])) ++close;
      if (close >= markup.size()) return cutShort;
      if (markup[close] != '>') return std::string(kSvgFigure) + " ends in a damaged </metadata>";
      end = close + 1;
      return std::nullopt;
    } else {
      return std::string(kSvgFigure) + " holds markup where only its text belongs";
    }
  }
}

// Comments, CDATA sections and processing instructions are passed over
// whole: a figure's element inside them is no element.
TRecipeReading ReadSvg(std::string_view markup) {
  std::optional<std::string> found;
  std::size_t at = 0;
  while ((at = markup.find('<', at)) != std::string_view::npos) {
    const std::string_view rest = markup.substr(at);
    if (rest.starts_with("<!--")) {
      at = SkipPast(markup, at + 4, "-->");
    } else if (rest.starts_with("<![CDATA[")) {
      at = SkipPast(markup, at + 9, "]]>");
    } else if (rest.starts_with("<?")) {
      at = SkipPast(markup, at + 2, "?>");
    } else {
      const std::optional<TStartTag> tag =
          OpensTag(markup, at, kMetadataName) ? ReadStartTag(markup, at + 1 + kMetadataName.size()) : std::nullopt;
      if (!tag || tag->Id != kRecipeKeyword) {
        ++at;
        continue;
      }
      if (found) return Refused("an SVG drawing with more than one figure");
      std::string text;
      at = tag->End;
      if (auto problem = tag->Empty ? std::nullopt : ReadContent(markup, tag->End, text, at))
        return Refused(std::move(*problem));
      found = std::move(text);
    }
  }
  if (!found)
    return Refused(HoldsTag(markup, "svg") ? "an SVG drawing without a figure"
                                           : "markup that is no SVG drawing and holds no figure");
  return Carried(kSvgFigure, ReadRecipeText(*found));
}

// Whether `bytes` are markup: '<' after a UTF-8 byte order mark and spaces.
bool IsMarkup(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  const std::size_t first = bytes.find_first_not_of(" \t\r\n");
  return first != std::string_view::npos && bytes[first] == '<';
}

// A PNG picture begins with "\x89PNG"; fewer bytes of it are one cut short.
bool IsPng(std::string_view bytes) {
  constexpr std::string_view kPngStart = kPngSignature.substr(0, 4);
  return !bytes.empty() && (bytes.starts_with(kPngStart) || kPngStart.starts_with(bytes));
}

}  // namespace

std::string FigureFileTooLargeReason(std::uintmax_t fileBytes) {
  return "the file is " + std::to_string(fileBytes) + " bytes, more than the " + std::to_string(kMaxFigureFileBytes) +
         " (" + std::to_string(kMaxFigureFileBytes >> 20) + " MiB) a figure file may have";
}

std::string PngWithRecipe(std::string_view png, const TFigureRecipe& recipe) {
  std::string chunk(kTextChunk);
  chunk += kRecipeKeyword;
  chunk += '\0';
  chunk += RecipeText(recipe);
  const std::string_view typeAndData = chunk;

  std::string out;
  out.reserve(png.size() + chunk.size() + kChunkFrameBytes);
  out.append(png.substr(0, kPngSignature.size()));
  const std::string reason = WalkPng(png, [&](const TPngChunk& kept) {
    if (IsRecipeChunk(kept)) return;
    if (kept.Type == "IEND") {
      AppendBigEndian32(out, std::uint32_t(typeAndData.size() - kTextChunk.size()));
      out.append(typeAndData);
      AppendBigEndian32(out, Crc32(typeAndData));
      // IEND, and whatever the picture held after it, as it was.
      out.append(png.substr(kept.Start));
      return;
    }
    out.append(png.substr(kept.Start, kChunkFrameBytes + kept.Data.size()));
  });
  if (!reason.empty()) throw std::invalid_argument("PngWithRecipe: " + reason);
  return out;
}

std::string SvgRecipeMetadata(const TFigureRecipe& recipe) {
  std::string out = "<metadata id=\"" + std::string(kRecipeKeyword) + "\">";
  for (const char c : RecipeText(recipe)) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
  out += "</metadata>\n";
  return out;
}

TRecipeReading ReadRecipeFrom(std::string_view bytes) {
  if (bytes.size() > kMaxFigureFileBytes) return Refused(FigureFileTooLargeReason(bytes.size()));
  if (IsPng(bytes)) return ReadPng(bytes);
  if (IsMarkup(bytes)) return ReadSvg(bytes);
  return ReadRecipeText(bytes);
}

}  // namespace figure_export
