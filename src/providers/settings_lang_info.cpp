/*
 * Picks the language code from the first source that gives a non-empty text.
 */
#include "providers/settings_lang_info.h"

#include <QSettings>

#include "providers/settings_location.h"

using namespace Qt::Literals::StringLiterals;

namespace orb {

QString SettingsLangInfo::CurrentLanguage() {
    if (QString chosen = qEnvironmentVariable("ORB_LANG"); !chosen.isEmpty()) {
        return chosen;
    }
    if (const QString file = LocateSettingsFile(u"language.conf"_s); !file.isEmpty()) {
        const QSettings settings(file, QSettings::IniFormat);
        // A key without a group is read from [General]; an empty value falls through to "chs".
        if (QString stated = settings.value(u"Language"_s).toString(); !stated.isEmpty()) {
            return stated;
        }
    }
    return u"chs"_s;
}

}  // namespace orb
