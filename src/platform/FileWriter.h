#pragma once
// TFileWriter: writes a file whole or not at all. The contents go into a
// temporary file in the same folder, which replaces the named file only once
// everything is written; on any failure the named file stays as it was and no
// temporary file is left behind.

#include <stdexcept>
#include <string>

namespace platform {

// A file could not be written; the text names the file and the reason.
class EFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TFileWriter {
 public:
  // Throws EFileError when the file cannot be written.
  static void Write(const std::string& path, const std::string& contents);
};

}  // namespace platform
