#pragma once
// TSaveDialog: the dialog in which a person picks the name of a file to write.
// Execute() shows it over the active window and returns once it is closed; the
// dialog is modal, so until then the caller waits inside it while the program
// keeps painting and its timers keep ticking. Asking before replacing an
// existing file is the dialog's part.

#include <string>

namespace platform {

class TSaveDialog {
 public:
  std::string Title;
  std::string InitialDir;
  // The proposed name on the way in; the chosen path once Execute() returns true.
  std::string FileName;
  // Which files the dialog lists, e.g. "PNG picture (*.png)".
  std::string Filter;
  // Added to a chosen name that has no extension, e.g. "png".
  std::string DefaultExt;

  // True with FileName set to the chosen path; false when the dialog was cancelled.
  bool Execute();
};

// The folder for pictures on this desktop, else the home folder.
std::string PicturesFolder();

}  // namespace platform
