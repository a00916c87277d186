#pragma once
// TFileWriter: writes a file whole or not at all. The contents go into a
// temporary file in the same folder, which replaces the named file only once
// everything is written and on the disk; on any failure the named file stays
// as it was and no temporary file is left behind. A replaced file keeps its
// permissions. A name that is a link to a file writes that file and leaves
// the link as it is; a link to nothing is refused, as is a name longer than
// its folder takes.

#include <stdexcept>
#include <string>

namespace platform {

// A file could not be written; the text names the file and the reason, the
// system's own words for a failed call ("No space left on device").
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
