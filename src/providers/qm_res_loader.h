#pragma once

#include <memory>

#include <QHash>
#include <QString>

#include "i18n/localization_contract.h"

class QTranslator;

namespace orb {

// Q7ResLoader.Loader over compiled Qt Linguist catalogues.
//
// The catalogue for a language is <ResDirectory>/<ResFileBaseName>_<LanguageID>.qm (an
// empty ResDirectory is CatalogueFolder()). Its texts are in the context named
// after the base name, keyed by the built-in text. A compiled catalogue keeps no empty
// translation, so a text meant to become empty is entered in a second context,
// <base name> + kEmptyTranslationSuffix, with any translation, which is ignored.
//
// Simplified Chinese ("chs") needs no catalogue: the built-in texts are its own.
// Errors raised: 53 when the catalogue file is missing, 321 when it cannot be read, 326
// when it holds no translation of the text. Loaded catalogues are kept per folder, base
// name and language for the life of the loader.
class QmResLoader : public ResLoader {
public:
    static constexpr int32_t kFileNotFound = 53;
    static constexpr int32_t kBadFileFormat = 321;
    static constexpr int32_t kNoTranslation = 326;
    static const QString kEmptyTranslationSuffix;

    QmResLoader();
    ~QmResLoader() override;

    void ResDirectory(const QString& folder) override { m_folder = folder; }
    void ResFileBaseName(const QString& baseName) override { m_baseName = baseName; }
    void LanguageID(const QString& code) override { m_language = code; }

    Variant LoadString(const QString& text) override { return translate(text); }
    // Our catalogues have one kind of entry, so both lookups read the same one.
    Variant LoadString2(const QString& text) override { return translate(text); }

    // The translation of the text, with LoadString's errors.
    QString translate(const QString& text);

private:
    const QTranslator& catalogue();

    QString m_folder;
    QString m_baseName;
    QString m_language;
    QHash<QString, std::shared_ptr<QTranslator>> m_catalogues;
};

// Where the product's own catalogues are: translations/ in its data folder.
QString CatalogueFolder();

}  // namespace orb
