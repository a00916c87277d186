// Writes the manual page, abstract-generator.1, from the same words as
// --help: run at build time, with the output file as its one argument.

#include <cctype>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "app/HelpText.h"
#include "app/ProgramIdentity.h"

namespace {

// Text as roff shows it literally: backslashes and dashes escaped, no line
// starting with a control character.
std::string Roff(std::string_view text) {
  std::string out;
  for (char c : text) {
    // One pass over the input, so the backslashes added here are not escaped again: a-b\c comes
    // out as a\-b\ec.
    if (c == '\\') out += "\\e";
    else if (c == '-') out += "\\-";
    else out += c;
  }
  // \& prints nothing but takes the first place on the line, so .conf goes out as \&.conf and is
  // read as text, not as a request.
  if (!out.empty() && (out.front() == '.' || out.front() == '\'')) out.insert(0, "\\&");
  return out;
}

// After .TP the next line is the tag, here in bold, and the line after it the indented body. The
// closing full stop is added here, so entry texts come without one. The heading goes out unescaped
// and must be plain roff text.
void WriteTable(std::ostream& out, std::string_view heading, std::span<const help::TEntry> entries) {
  out << ".SH " << heading << '\n';
  for (const help::TEntry& entry : entries) out << ".TP\n.B " << Roff(entry.Input) << '\n' << Roff(entry.Text) << ".\n";
}

void WritePage(std::ostream& out) {
  std::string upper(identity::kExecutable);
  // toupper is undefined for negative values other than EOF, which a plain char can hold, hence
  // the cast.
  for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
  // The empty quoted field holds the date's place, so that name and version land in the field
  // after it.
  out << ".TH " << Roff(upper) << " 1 \"\" \"" << identity::kName << ' ' << identity::kVersion
      << "\" \"User Commands\"\n"
      << ".SH NAME\n"
      << Roff(identity::kExecutable) << " \\- " << Roff(help::Summary()) << '\n'
      << ".SH SYNOPSIS\n"
      << ".B " << Roff(identity::kExecutable) << '\n'
      << "[\\fIOPTION\\fR]... [\\fIFILE\\fR] [\\fIQT\\-OPTION\\fR]...\n"
      << ".SH DESCRIPTION\n"
      << Roff(identity::kDescription) << '\n'
      << ".PP\nThe program reads a file only when it is asked to open one (\\fIFILE\\fR, \\fBCtrl+O\\fR, a file "
         "dropped on the window), and writes one only where its save dialog is told to (\\fBCtrl+S\\fR, "
         "\\fBCtrl+Shift+S\\fR). The one setting it keeps is the folder its dialogs last used, in "
         "\\fI$XDG_CONFIG_HOME/" << Roff(identity::kExecutable) << "/" << Roff(identity::kExecutable)
      << ".conf\\fR (\\fI~/.config\\fR by default). It needs a graphical display.\n"
      << ".SH OPTIONS\n";
  for (const help::TOption& option : help::Options()) {
    out << ".TP\n.B ";
    // Short form and value are optional: with both, -o and --out taking FILE give \-o, \-\-out and
    // then FILE in italics, all on the tag line.
    if (!option.Short.empty()) out << Roff(option.Short) << ", ";
    out << Roff(option.Long);
    if (!option.Value.empty()) out << " \\fI" << Roff(option.Value) << "\\fR";
    out << '\n' << Roff(option.Text) << ".\n";
  }
  out << ".TP\n.I " << Roff(help::FileArgumentName()) << '\n' << Roff(help::FileArgumentText()) << ".\n";
  out << ".PP\n" << Roff(help::ToolkitOptionsNote()) << '\n';
  WriteTable(out, "CONTROLS", help::WindowControls());
  WriteTable(out, "KEYS AND MOUSE", help::KeysAndMouse());
  out << ".SH EXIT STATUS\n"
      << "0 when the window is closed and after \\fB\\-\\-help\\fR or \\fB\\-\\-version\\fR; "
         "1 when no display can be opened; 2 for an unknown option, a wrong value or a second figure file. "
         "A figure file that cannot be used is named in a message in the window, and the demonstration starts "
         "instead.\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT\n", argv[0]);
    return 2;
  }
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  WritePage(out);
  out.close();
  // Tested only after close, which flushes what is still buffered. Stream errors stick, so this
  // one test covers a failed open, write or flush.
  if (!out) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
    return 1;
  }
  return 0;
}
