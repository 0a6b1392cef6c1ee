/*
 * Resolves a settings file name to a path, either in the overriding folder or through the XDG
 * search.
 */
#include "providers/settings_location.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

using namespace Qt::Literals::StringLiterals;

namespace orb {

QString LocateSettingsFile(const QString& fileName) {
    if (qEnvironmentVariableIsSet("ORB_SETTINGS_DIR")) {
        const QString path = QDir(qEnvironmentVariable("ORB_SETTINGS_DIR")).filePath(fileName);
        // Once the variable is set, a file missing from that folder answers empty instead of
        // falling back to the XDG folders.
        return QFileInfo::exists(path) ? path : QString();
    }
    return QStandardPaths::locate(QStandardPaths::GenericConfigLocation,
                                  u"orb-usermgr/"_s + fileName);
}

}  // namespace orb
