#pragma once

#include <functional>
#include <memory>

#include <QObject>
#include <QStringList>

#include "i18n/localization_contract.h"

namespace orb::test {

// What the fake localization components were asked, in order, as "Member(arguments)".
class LocalizationLog {
public:
    void record(const QString& call) { m_calls << call; }
    const QStringList& calls() const { return m_calls; }
    // Calls of the member, whatever their arguments.
    qsizetype count(const QString& member) const;
    void clear() { m_calls.clear(); }

private:
    QStringList m_calls;
};

// What a fake member does for its argument: answer a value or raise.
using TextAnswer = std::function<Variant(const QString& argument)>;
// What the fake string loader answers for a text in the language it was set to.
using TranslationAnswer = std::function<Variant(const QString& text, const QString& language)>;

class FakeLangInfo : public LangInfo {
public:
    FakeLangInfo(std::shared_ptr<LocalizationLog> log, std::function<QString()> answer)
        : m_log(std::move(log)), m_answer(std::move(answer)) {}
    QString CurrentLanguage() override;

private:
    std::shared_ptr<LocalizationLog> m_log;
    std::function<QString()> m_answer;
};

class FakeResLoader : public ResLoader {
public:
    FakeResLoader(std::shared_ptr<LocalizationLog> log, TranslationAnswer answer)
        : m_log(std::move(log)), m_answer(std::move(answer)) {}
    void ResDirectory(const QString& folder) override;
    void ResFileBaseName(const QString& baseName) override;
    void LanguageID(const QString& code) override;
    Variant LoadString(const QString& text) override;
    Variant LoadString2(const QString& text) override;

private:
    std::shared_ptr<LocalizationLog> m_log;
    TranslationAnswer m_answer;
    QString m_language;
};

class FakeResStringList : public ResStringList {
public:
    FakeResStringList(std::shared_ptr<LocalizationLog> log, int32_t lbound, QStringList items)
        : m_log(std::move(log)), m_lbound(lbound), m_items(std::move(items)) {}
    int32_t UBound() override;
    int32_t LBound() override;
    // Raises 9 for an index outside the bounds, and for the item "raise".
    QString Item(int32_t& index) override;

private:
    std::shared_ptr<LocalizationLog> m_log;
    int32_t m_lbound;
    QStringList m_items;
};

class FakeFrmResLoader : public FrmResLoader {
public:
    explicit FakeFrmResLoader(std::shared_ptr<LocalizationLog> log) : m_log(std::move(log)) {}

    Variant SetFrmFont(QObject* window, const QString& code) override;
    ResStringListPtr LoadFrmResStrings(QObject* window, const QString& code, const QString& folder,
                                       const QString& baseName, ObjectPtr& extra) override;

    // What SetFrmFont answers for its code (it raises when this raises).
    TextAnswer fontAnswer = [](const QString& code) {
        return Variant(QStringLiteral("font ") + code);
    };
    // What LoadFrmResStrings answers; empty: an empty reference.
    std::function<ResStringListPtr()> listAnswer;
    QObject* lastWindow = nullptr;
    ObjectPtr lastExtra;

private:
    std::shared_ptr<LocalizationLog> m_log;
};

// Registers counting fakes under the three localization ProgIDs while it lives. Each
// factory counts its attempts; while its failures counter is above 0 an attempt fails and
// counts it down. The members are read when called, so a test may change them at any time.
// The constructor and destructor drop the thread's language state, so each test starts
// with a thread that has not asked yet.
class FakeLocalization {
public:
    FakeLocalization();
    ~FakeLocalization();
    FakeLocalization(const FakeLocalization&) = delete;
    FakeLocalization& operator=(const FakeLocalization&) = delete;

    std::shared_ptr<LocalizationLog> log = std::make_shared<LocalizationLog>();

    // What Q7LangInfo.LangInfo answers; a test may make it raise.
    std::function<QString()> language = [] { return QStringLiteral("en"); };
    // What Q7ResLoader.Loader answers; by default "<language>:<text>".
    TranslationAnswer translation = [](const QString& text, const QString& language) {
        return Variant(language + u':' + text);
    };
    std::shared_ptr<FakeFrmResLoader> frmResLoader = std::make_shared<FakeFrmResLoader>(log);

    int langInfoCreations = 0;
    int resLoaderCreations = 0;
    int frmResLoaderCreations = 0;
    int resLoaderFailures = 0;
    int frmResLoaderFailures = 0;

    void unregisterLangInfo();
    void unregisterResLoader();
    void unregisterFrmResLoader();
};

}  // namespace orb::test
