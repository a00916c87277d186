#include "FileWriter.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>

namespace platform {

// Written with the system's own calls rather than QSaveFile: QSaveFile keeps
// no error number, so a full disk came out as "Unknown error"; it names its
// temporary file after the file, so a name near the longest a folder takes
// failed for the temporary name's sake; and it follows a link to nothing and
// creates a file where the link happens to point.

namespace {

// GNU's strerror_r hands back its text, the POSIX one fills the buffer.
[[maybe_unused]] const char* TextOf(const char* text, const char*) { return text; }
[[maybe_unused]] const char* TextOf(int, const char* buffer) { return buffer; }

std::string Reason(int error) {
  char buffer[256] = "";
  return TextOf(strerror_r(error, buffer, sizeof buffer), buffer);
}

[[noreturn]] void Fail(const std::string& path, const std::string& reason) {
  throw EFileError("Could not write \"" + path + "\": " + reason);
}

std::string FolderOf(const std::string& path) {
  const std::string::size_type slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const std::string::size_type slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string LinkText(const std::string& path) {
  std::string text(PATH_MAX, '\0');
  const ssize_t size = readlink(path.c_str(), text.data(), text.size());
  text.resize(size < 0 ? 0 : std::string::size_type(size));
  return text;
}

// The longest name a file in `folder` may have, in bytes.
long LongestName(const std::string& folder) {
  const long longest = pathconf(folder.c_str(), _PC_NAME_MAX);
  return longest > 0 ? longest : NAME_MAX;
}

// Where the contents go: the named file, or, when the name is a link to a
// file, that file, so that the link stays a link as in any editor. A link to
// nothing is refused: the file it would create is one nobody named, wherever
// the link points.
struct TTarget {
  std::string Path;
  bool Exists = false;
  struct stat Status {};
};

TTarget TargetOf(const std::string& path) {
  const std::string name = NameOf(path);
  const long longest = LongestName(FolderOf(path));
  if (long(name.size()) > longest)
    Fail(path, "the file name is " + std::to_string(name.size()) + " bytes long, and the folder takes names of at most " +
                   std::to_string(longest) + " bytes");
  TTarget target;
  target.Path = path;
  if (lstat(path.c_str(), &target.Status) != 0) {
    if (errno != ENOENT) Fail(path, Reason(errno));
    return target;  // a new file
  }
  if (S_ISLNK(target.Status.st_mode)) {
    if (stat(path.c_str(), &target.Status) != 0) {
      if (errno != ENOENT) Fail(path, Reason(errno));
      Fail(path, "it is a symbolic link to \"" + LinkText(path) + "\", which does not exist");
    }
    char* resolved = realpath(path.c_str(), nullptr);
    if (!resolved) Fail(path, Reason(errno));
    target.Path = resolved;
    std::free(resolved);
  }
  if (S_ISDIR(target.Status.st_mode)) Fail(path, Reason(EISDIR));
  // Renaming over a device or a pipe would replace it, not write to it.
  if (!S_ISREG(target.Status.st_mode)) Fail(path, "it is not a regular file");
  target.Exists = true;
  return target;
}

// A hidden file beside the target with a short name of its own, whatever the
// target's length; removed unless Commit() renamed it over the target.
class TTemporaryFile {
 public:
  TTemporaryFile(const std::string& shownPath, const TTarget& target) : FShownPath(shownPath) {
    const std::string folder = FolderOf(target.Path);
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device seed;
    std::minstd_rand random(seed());
    std::uniform_int_distribution<int> letter(0, int(sizeof kLetters) - 2);
    // A new file takes the permissions the umask gives; a replaced one gets
    // its predecessor's below, and until then nobody else may read it.
    const mode_t mode = target.Exists ? 0600 : 0666;
    for (int attempt = 0; attempt < 100 && FFd < 0; ++attempt) {
      std::string name = ".saving-";
      for (int i = 0; i < 10; ++i) name += kLetters[letter(random)];
      FPath = folder + "/" + name;
      FFd = open(FPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
      if (FFd < 0 && errno != EEXIST) Fail(shownPath, Reason(errno));
    }
    if (FFd < 0) Fail(shownPath, Reason(EEXIST));
    if (target.Exists) {
      // Best effort, as for a file an editor saves: another owner is kept
      // only where the system allows it.
      if (fchown(FFd, target.Status.st_uid, target.Status.st_gid) != 0) {
      }
      if (fchmod(FFd, target.Status.st_mode & 07777) != 0) {
      }
    }
  }
  TTemporaryFile(const TTemporaryFile&) = delete;
  TTemporaryFile& operator=(const TTemporaryFile&) = delete;
  ~TTemporaryFile() {
    if (FFd >= 0) close(FFd);
    if (!FPath.empty()) unlink(FPath.c_str());
  }

  void Write(const std::string& contents) {
    const char* next = contents.data();
    std::size_t left = contents.size();
    while (left > 0) {
      const ssize_t written = write(FFd, next, left);
      if (written < 0 && errno == EINTR) continue;
      // A regular file takes at least a byte or says why not; nothing taken
      // and no reason would be the device's fault.
      if (written <= 0) Fail(FShownPath, Reason(written < 0 ? errno : EIO));
      next += written;
      left -= std::size_t(written);
    }
  }

  // The data on the disk first, so that the rename never exposes a file
  // whose contents are still in flight; then the name.
  void Commit(const std::string& targetPath) {
    if (fsync(FFd) != 0) Fail(FShownPath, Reason(errno));
    const int fd = FFd;
    FFd = -1;
    if (close(fd) != 0) Fail(FShownPath, Reason(errno));
    if (rename(FPath.c_str(), targetPath.c_str()) != 0) Fail(FShownPath, Reason(errno));
    FPath.clear();
    // The new name on the disk too; a folder that cannot be synced still
    // holds the file, so this is not a failure.
    const int folder = open(FolderOf(targetPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
      fsync(folder);
      close(folder);
    }
  }

 private:
  std::string FShownPath;
  std::string FPath;
  int FFd = -1;
};

}  // namespace

void TFileWriter::Write(const std::string& path, const std::string& contents) {
  if (path.empty()) Fail(path, Reason(ENOENT));
  const TTarget target = TargetOf(path);
  TTemporaryFile file(path, target);
  file.Write(contents);
  file.Commit(target.Path);
}

}  // namespace platform
