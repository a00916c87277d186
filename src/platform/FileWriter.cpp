#include "FileWriter.h"

#include <QSaveFile>

#include "QtSupport.h"

namespace platform {

namespace {

[[noreturn]] void Fail(QSaveFile& file, const std::string& path) {
  const QString reason = file.errorString();
  file.cancelWriting();  // the temporary file goes when `file` does
  throw EFileError("Could not write \"" + path + "\": " + reason.toStdString());
}

}  // namespace

// Unbuffered, so that a failing write (a full disk) fails at the write with
// its reason: QSaveFile commits even after its own buffer failed to reach the
// disk, which would replace the file with a truncated one.
void TFileWriter::Write(const std::string& path, const std::string& contents) {
  QSaveFile file(ToQString(path));
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) Fail(file, path);
  const qint64 size = qint64(contents.size());
  if (file.write(contents.data(), size) != size || !file.flush()) Fail(file, path);
  // The temporary file is synced, closed and renamed over the name here.
  if (!file.commit()) Fail(file, path);
}

}  // namespace platform
