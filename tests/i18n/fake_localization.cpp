/*
 * Implements the fake localization components used by the i18n tests. Each fake member first
 * appends "Member(arguments)" to a shared LocalizationLog, then answers from a callback. That lets
 * tests read what was asked, in order, and change answers between calls. FakeLocalization
 * registers factories for the three localization ProgIDs while it lives; the factories count
 * creations and can be told to throw.
 */
#include "fake_localization.h"

#include "automation/object_factory.h"
#include "automation/runtime_error.h"
#include "i18n/language.h"
#include "i18n/localization_prog_ids.h"

using namespace Qt::Literals::StringLiterals;

namespace orb::test {

// Matching on "Member(" rather than the bare name keeps "LoadString" from also counting the
// "LoadString2(...)" entries.
qsizetype LocalizationLog::count(const QString& member) const {
    const QString prefix = member + u'(';
    return std::count_if(m_calls.cbegin(), m_calls.cend(),
                         [&](const QString& call) { return call.startsWith(prefix); });
}

QString FakeLangInfo::CurrentLanguage() {
    m_log->record(u"CurrentLanguage()"_s);
    return m_answer();
}

void FakeResLoader::ResDirectory(const QString& folder) {
    m_log->record(u"ResDirectory(%1)"_s.arg(folder));
}

void FakeResLoader::ResFileBaseName(const QString& baseName) {
    m_log->record(u"ResFileBaseName(%1)"_s.arg(baseName));
}

// The code is stored so that later LoadString and LoadString2 calls pass it to the translation
// answer.
void FakeResLoader::LanguageID(const QString& code) {
    m_log->record(u"LanguageID(%1)"_s.arg(code));
    m_language = code;
}

Variant FakeResLoader::LoadString(const QString& text) {
    m_log->record(u"LoadString(%1)"_s.arg(text));
    return m_answer(text, m_language);
}

Variant FakeResLoader::LoadString2(const QString& text) {
    m_log->record(u"LoadString2(%1)"_s.arg(text));
    return m_answer(text, m_language);
}

// With lbound 1 and three items, UBound is 3. With no items it is lbound - 1, one below LBound.
int32_t FakeResStringList::UBound() {
    m_log->record(u"UBound()"_s);
    return m_lbound + int32_t(m_items.size()) - 1;
}

int32_t FakeResStringList::LBound() {
    m_log->record(u"LBound()"_s);
    return m_lbound;
}

// Turns index into a zero-based position by subtracting lbound. With lbound 1, index 1 reads
// m_items.at(0).
QString FakeResStringList::Item(int32_t& index) {
    m_log->record(u"Item(%1)"_s.arg(index));
    const qsizetype at = qsizetype(index) - m_lbound;
    if (at < 0 || at >= m_items.size() || m_items.at(at) == u"raise"_s) {
        throw AutomationError(9, QString());
    }
    return m_items.at(at);
}

Variant FakeFrmResLoader::SetFrmFont(QObject* window, const QString& code) {
    m_log->record(u"SetFrmFont(%1)"_s.arg(code));
    lastWindow = window;
    return fontAnswer(code);
}

ResStringListPtr FakeFrmResLoader::LoadFrmResStrings(QObject* window, const QString& code,
                                                     const QString& folder, const QString& baseName,
                                                     ObjectPtr& extra) {
    m_log->record(u"LoadFrmResStrings(%1,%2,%3)"_s.arg(code, folder, baseName));
    lastWindow = window;
    lastExtra = extra;
    // When no listAnswer is set, the result is a null pointer.
    return listAnswer ? listAnswer() : ResStringListPtr();
}

// The factory lambdas capture this and read the public members when they are called, not when they
// are registered. ReleaseLanguageState runs first so that no language saved by an earlier test is
// reused.
FakeLocalization::FakeLocalization() {
    ReleaseLanguageState();
    ObjectFactoryRegistry::registerFactory(progid::LangInfo, [this]() -> ObjectPtr {
        ++langInfoCreations;
        return std::make_shared<FakeLangInfo>(log, [this] { return language(); });
    });
    ObjectFactoryRegistry::registerFactory(progid::ResLoader, [this]() -> ObjectPtr {
        ++resLoaderCreations;
        // Each attempt is counted even when it fails. With resLoaderFailures set to 2, the first
        // two creations throw error 70 and the third returns a loader.
        if (resLoaderFailures > 0) {
            --resLoaderFailures;
            throw AutomationError(70, u"Permission denied"_s);
        }
        return std::make_shared<FakeResLoader>(
            log,
            [this](const QString& text, const QString& code) { return translation(text, code); });
    });
    ObjectFactoryRegistry::registerFactory(progid::FrmResLoader, [this]() -> ObjectPtr {
        ++frmResLoaderCreations;
        if (frmResLoaderFailures > 0) {
            --frmResLoaderFailures;
            throw AutomationError(70, u"Permission denied"_s);
        }
        // Unlike the ResLoader factory, this one hands out the same shared instance every time. A
        // test can therefore set its answers and read lastWindow and lastExtra.
        return frmResLoader;
    });
}

// Unregistering all three factories means none is left calling back into a destroyed object.
FakeLocalization::~FakeLocalization() {
    ReleaseLanguageState();
    unregisterLangInfo();
    unregisterResLoader();
    unregisterFrmResLoader();
}

void FakeLocalization::unregisterLangInfo() {
    ObjectFactoryRegistry::unregisterFactory(progid::LangInfo);
}

void FakeLocalization::unregisterResLoader() {
    ObjectFactoryRegistry::unregisterFactory(progid::ResLoader);
}

void FakeLocalization::unregisterFrmResLoader() {
    ObjectFactoryRegistry::unregisterFactory(progid::FrmResLoader);
}

}  // namespace orb::test
