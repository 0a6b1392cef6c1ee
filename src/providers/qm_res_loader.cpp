/*
 * Translates built-in texts through compiled Qt catalogues, chosen by the folder, base name and
 * language given beforehand through the ResLoader setters. translate asks catalogue() for the
 * translator, which is loaded on first use and cached under a key built from all three. The text
 * is then looked up in the base-name context and, failing that, in the empty-marker context.
 */
#include "providers/qm_res_loader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTranslator>

#include "automation/runtime_error.h"
#include "sys/data_folder.h"

using namespace Qt::Literals::StringLiterals;

namespace orb {

namespace {

const QString kSource = u"Q7ResLoader.Loader"_s;

}  // namespace

const QString QmResLoader::kEmptyTranslationSuffix = u".empty"_s;

QString CatalogueFolder() { return ProductDataFolder() + u"/translations"_s; }

QmResLoader::QmResLoader() = default;

QmResLoader::~QmResLoader() = default;

QString QmResLoader::translate(const QString& text) {
    // Simplified Chinese returns the text unchanged before any catalogue is opened, so it needs no
    // file.
    if (m_language == u"chs"_s) {
        return text;
    }
    const QTranslator& translations = catalogue();
    const QByteArray source = text.toUtf8();
    const QByteArray context = m_baseName.toUtf8();
    if (QString translation = translations.translate(context.constData(), source.constData());
        !translation.isEmpty()) {
        return translation;
    }
    // Reached only when the main context has nothing; a hit in the marker context means the text
    // is meant to become empty, whatever was stored there.
    const QByteArray emptyContext = (m_baseName + kEmptyTranslationSuffix).toUtf8();
    if (!translations.translate(emptyContext.constData(), source.constData()).isEmpty()) {
        return {};
    }
    throw AutomationError(kNoTranslation, u"Resource with identifier '%1' not found"_s.arg(text),
                          kSource);
}

const QTranslator& QmResLoader::catalogue() {
    const QString folder = m_folder.isEmpty() ? CatalogueFolder() : m_folder;
    // Newlines keep the parts apart, so base name "ab" with language "c" and base name "a" with
    // language "bc" give different keys.
    const QString key = folder + u'\n' + m_baseName + u'\n' + m_language;
    if (const auto found = m_catalogues.constFind(key); found != m_catalogues.cend()) {
        return **found;
    }
    // Checked first because QTranslator::load would quietly try shorter names
    // (Q7Base.qm for a missing Q7Base_xx.qm).
    const QString path = QDir(folder).filePath(m_baseName + u'_' + m_language + u".qm"_s);
    if (!QFileInfo(path).isFile()) {
        throw AutomationError(kFileNotFound, u"File not found: %1"_s.arg(path), kSource);
    }
    auto translations = std::make_shared<QTranslator>();
    if (!translations->load(path)) {
        throw AutomationError(kBadFileFormat, u"Bad file format: %1"_s.arg(path), kSource);
    }
    m_catalogues.insert(key, translations);
    return *translations;
}

}  // namespace orb
