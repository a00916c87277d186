#include "app/FigureFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

struct TFile {
  int Descriptor;
  ~TFile() {
    if (Descriptor >= 0) close(Descriptor);
  }
};

figure_export::TRecipeReading Refused(std::string reason) { return {std::nullopt, std::move(reason)}; }

}  // namespace

figure_export::TRecipeReading ReadFigureFile(const std::string& path) {
  // Not blocking: a named pipe or a device must not hold the program up.
  const TFile file{open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
  if (file.Descriptor < 0) return Refused(std::string("it cannot be read: ") + std::strerror(errno));
  struct stat status {};
  if (fstat(file.Descriptor, &status) != 0) return Refused(std::string("it cannot be read: ") + std::strerror(errno));
  if (S_ISDIR(status.st_mode)) return Refused("it is a folder, not a file");
  if (!S_ISREG(status.st_mode)) return Refused("it is not a plain file");
  if (std::uintmax_t(status.st_size) > figure_export::kMaxFigureFileBytes)
    return Refused(figure_export::FigureFileTooLargeReason(std::uintmax_t(status.st_size)));
  std::string bytes(std::size_t(status.st_size), '\0');
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = read(file.Descriptor, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Refused(std::string("it cannot be read: ") + std::strerror(errno));
    if (n == 0) break;  // shorter now than a moment ago
    got += std::size_t(n);
  }
  bytes.resize(got);
  return figure_export::ReadRecipeFrom(bytes);
}

// The error report and the note end it with a full stop.
std::string CouldNotOpen(const std::string& source, const std::string& reason) {
  return "Could not open a figure from " + source + ": " + reason;
}
