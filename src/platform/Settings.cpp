/*
 * Keeps string settings in a per-user QSettings file, opened afresh for each read or write. The
 * name set first serves as both organisation and application name. Until it is set, reads give an
 * empty string and writes are dropped, so setting it has to come before the other calls.
 */
#include "Settings.h"

#include <QFileInfo>
#include <QSettings>

#include "QtSupport.h"

namespace platform {

namespace {

std::string gSettingsName;

}  // namespace

void SetSettingsName(const std::string& name) { gSettingsName = name; }

std::string StoredSetting(const std::string& key) {
  if (gSettingsName.empty()) return {};
  const QSettings settings(QSettings::NativeFormat, QSettings::UserScope, ToQString(gSettingsName),
                           ToQString(gSettingsName));
  return settings.value(ToQString(key)).toString().toStdString();
}

// QSettings writes the file whole through a temporary one, so a failure
// leaves the previous settings.
void StoreSetting(const std::string& key, const std::string& value) {
  if (gSettingsName.empty()) return;
  QSettings settings(QSettings::NativeFormat, QSettings::UserScope, ToQString(gSettingsName), ToQString(gSettingsName));
  settings.setValue(ToQString(key), ToQString(value));
  settings.sync();
}

std::string RememberedFolder(const std::string& key, const std::string& otherwise) {
  const std::string folder = StoredSetting(key);
  // A setting stored as an empty string counts as not stored.
  return folder.empty() ? otherwise : folder;
}

void RememberFolderOf(const std::string& key, const std::string& path) {
  // absolutePath() drops the file name: /a/b/c.png stores /a/b.
  StoreSetting(key, QFileInfo(ToQString(path)).absolutePath().toStdString());
}

}  // namespace platform
