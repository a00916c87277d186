#pragma once
// TOpenDialog: the dialog in which a person picks an existing file to read.
// Execute() shows it over the active window and returns once it is closed; the
// dialog is modal, so until then the caller waits inside it while the program
// keeps painting and its timers keep ticking.

#include <string>

namespace platform {

class TOpenDialog {
 public:
  std::string Title;
  std::string InitialDir;
  // The chosen path once Execute() returns true.
  std::string FileName;
  // Which files the dialog lists, e.g. "Figures (*.png *.svg)"; filters are
  // separated by ";;".
  std::string Filter;

  // True with FileName set to the chosen path; false when the dialog was cancelled.
  bool Execute();
};

}  // namespace platform
