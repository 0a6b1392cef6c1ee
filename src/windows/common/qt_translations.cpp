#include "windows/common/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "i18n/language.h"

using namespace Qt::Literals::StringLiterals;

namespace orb {

bool InstallQtTranslations() {
    const QString code = GetLangCode();
    if (code == u"en"_s) {
        return false;  // Qt's built-in texts are English
    }
    const QString locale = code == u"cht"_s ? u"zh_TW"_s : u"zh_CN"_s;
    // Parented to the application: it lives as long as the texts it gives.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(u"qtbase_"_s + locale,
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

}  // namespace orb
