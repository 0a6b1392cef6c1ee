#include "providers/ini_registry_reader.h"

#include <QSettings>

#include "providers/settings_location.h"

using namespace Qt::Literals::StringLiterals;

namespace orb {

Variant IniRegistryReader::ReadValue(const QString& keyPath, const QString& valueName,
                                     const Variant& defaultValue) {
    const QString file = LocateSettingsFile(u"registry.conf"_s);
    if (file.isEmpty()) {
        return defaultValue;
    }
    // QSettings reads a "\" in a group name as its own separator, "/".
    QString wanted = keyPath;
    wanted.replace(u'\\', u'/');
    while (wanted.endsWith(u'/')) {
        wanted.chop(1);
    }
    wanted += u'/' + valueName;

    const QSettings settings(file, QSettings::IniFormat);
    const QStringList keys = settings.allKeys();
    for (const QString& key : keys) {
        if (key.compare(wanted, Qt::CaseInsensitive) == 0) {
            return Variant(settings.value(key).toString());
        }
    }
    return defaultValue;
}

}  // namespace orb
