#pragma once
// The little the program keeps between runs (the folder its dialogs last
// used), in one settings file under the user's configuration folder:
// $XDG_CONFIG_HOME/NAME/NAME.conf, NAME as the program describes itself. A
// setting is a convenience: where none can be read or written, the program
// goes on without it.

#include <string>

namespace platform {

// From the application's start; empty keeps nothing.
void SetSettingsName(const std::string& name);

// The stored value, or empty.
std::string StoredSetting(const std::string& key);
void StoreSetting(const std::string& key, const std::string& value);

// The folder a dialog last used, stored under `key`, else `otherwise`; and
// the storing of the folder a chosen file lies in.
std::string RememberedFolder(const std::string& key, const std::string& otherwise);
void RememberFolderOf(const std::string& key, const std::string& path);

}  // namespace platform
