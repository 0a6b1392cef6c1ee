#pragma once

#include <QString>

namespace orb {

// Where our stand-ins for the platform's settings keep their files (language.conf,
// registry.conf):
// - only in the folder $ORB_SETTINGS_DIR, when that variable is set;
// - otherwise in orb-usermgr/ under the XDG configuration folders, the user's
//   ($XDG_CONFIG_HOME, by default ~/.config) before the machine's ($XDG_CONFIG_DIRS, by
//   default /etc/xdg), so a user's file overrides the installation's.
// Answers the file's path, or an empty text when there is none.
QString LocateSettingsFile(const QString& fileName);

}  // namespace orb
