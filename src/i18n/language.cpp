#include "i18n/language.h"

#include <exception>

#include "automation/error_record.h"
#include "automation/object_factory.h"
#include "automation/runtime_error.h"
#include "automation/variant.h"
#include "i18n/localization_prog_ids.h"
#include "text/code_page.h"
#include "text/space_trim.h"

using namespace Qt::Literals::StringLiterals;

namespace orb {

namespace {

// The runtime's number for a failure that came with no number of its own.
constexpr int32_t kAutomationErrorNumber = 440;

// The module's per-thread state. Nothing here resets it but ReleaseLanguageState: the
// language is asked once, and the loaders are kept once they were created.
struct LanguageState {
    int32_t languageNumber = kLangUndetermined;
    ResLoaderPtr resLoader;
    FrmResLoaderPtr frmResLoader;
};

LanguageState& state() {
    thread_local LanguageState instance;
    return instance;
}

AutomationError asAutomationError(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const AutomationError& error) {
        return error;
    } catch (const std::exception& error) {
        return AutomationError(kAutomationErrorNumber, QString::fromLocal8Bit(error.what()));
    } catch (...) {
        return AutomationError(kAutomationErrorNumber, {});
    }
}

// The routines run for windows and error handlers alike; a handler that localizes its
// message must find its error as it left it. This keeps a pending error and puts it back
// on every way out, in the order the runtime's handlers restore one (number last, since
// setting it is what makes the error pending again).
class PendingErrorKeeper {
public:
    PendingErrorKeeper() : m_pending(Err().Number() != 0) {
        if (m_pending) {
            m_saved = Err().info();
        }
    }
    ~PendingErrorKeeper() {
        if (!m_pending) {
            return;
        }
        ErrObject& err = Err();
        err.Description(m_saved.description);
        err.HelpContext(m_saved.helpContext);
        err.HelpFile(m_saved.helpFile);
        err.Source(m_saved.source);
        err.Number(m_saved.number);
    }
    PendingErrorKeeper(const PendingErrorKeeper&) = delete;
    PendingErrorKeeper& operator=(const PendingErrorKeeper&) = delete;

private:
    bool m_pending;
    ErrorInfo m_saved;
};

qsizetype leadingSpaces(const QString& text) {
    qsizetype count = 0;
    while (count < text.size() && text.at(count) == u' ') {
        ++count;
    }
    return count;
}

}  // namespace

QString GetLangText(const QString& text) { return GetLangTextEx(text, 0, {}); }

QString GetErrorText(const QString& description, const QString& code) {
    QString whole = GetLangTextEx(description, 0, code);
    const qsizetype colon = description.indexOf(u'：');
    if (whole != description || colon <= 0) {
        return whole;
    }
    const QString wording = description.first(colon);
    const QString shown = GetLangTextEx(wording, 0, code);
    if (shown == wording) {
        return description;
    }
    // In English the details follow a plain colon. Details may name something, then, after a
    // full-width comma, give a cause that is a text or a description of its own.
    const bool english = code.isEmpty() ? GetLangID() == kLangEnglish : code == u"en"_s;
    QString details = description.sliced(colon + 1);
    if (const qsizetype comma = details.indexOf(u'，'); comma >= 0) {
        details = GetLangTextEx(details.first(comma), 0, code) + (english ? u", "_s : u"，"_s) +
                  GetErrorText(details.sliced(comma + 1), code);
    }
    return shown + (english ? u": "_s : u"："_s) + details;
}

QString GetLangTextEx(const QString& text, int32_t method, const QString& code) {
    QString result = text;
    const PendingErrorKeeper keeper;
    try {
        // A Simplified Chinese text is its own translation: no loader is made or asked.
        const bool builtInLanguage =
            code.isEmpty() ? GetLangID() == kLangSimplifiedChinese : code == u"chs"_s;
        if (builtInLanguage) {
            return result;
        }

        // From here failures are recorded, not raised; recording starts from a clear record.
        ErrObject& err = Err();
        err.Clear();

        const QString core = TrimSpaces(text);
        if (core.isEmpty()) {
            return result;
        }
        const qsizetype lead = leadingSpaces(text);
        const qsizetype trail = text.size() - lead - core.size();

        QString translation;
        try {
            const ResLoaderPtr loader = GetResLoader(code);
            if (method == 0 || method == 1) {
                if (!loader) {
                    throw AutomationError(ErrorNumber::ObjectNotSet);
                }
                translation =
                    CStr(method == 0 ? loader->LoadString(core) : loader->LoadString2(core));
            }
        } catch (...) {
            err.Set(asAutomationError(std::current_exception()));
        }

        if (err.Number() != 0) {
            err.Clear();  // no translation: the built-in text stands, spaces and all
        } else {
            result = QString(lead, u' ') + translation + QString(trail, u' ');
        }
    } catch (...) {
        result = text;
    }
    return result;
}

int32_t GetLangID() {
    LanguageState& current = state();
    if (current.languageNumber != kLangUndetermined) {
        return current.languageNumber;
    }
    // Whatever fails here leaves the language Simplified Chinese.
    QString language;
    try {
        const LangInfoPtr info = CreateObjectAs<LangInfo>(progid::LangInfo);
        language = info->CurrentLanguage();
    } catch (...) {
    }
    int32_t number = kLangSimplifiedChinese;
    if (language == u"cht"_s) {
        number = kLangTraditionalChinese;
    } else if (language == u"en"_s) {
        number = kLangEnglish;
    }
    current.languageNumber = number;
    // Typed text is measured as the installation's ANSI code page would measure it.
    SetLanguageCodePage(number == kLangTraditionalChinese ? CodePage::Big5 : CodePage::Gbk);
    return number;
}

QString GetLangCode() {
    switch (GetLangID()) {
        case kLangEnglish:
            return u"en"_s;
        case kLangTraditionalChinese:
            return u"cht"_s;
        default:
            return u"chs"_s;
    }
}

ResLoaderPtr GetResLoader(const QString& code) {
    try {
        LanguageState& current = state();
        if (!current.resLoader) {
            // Kept as soon as it exists: a failure while configuring it does not make the
            // next lookup create another one.
            current.resLoader = CreateObjectAs<ResLoader>(progid::ResLoader);
            current.resLoader->ResDirectory(kResFolder);
            current.resLoader->ResFileBaseName(kResFileBaseName);
        }
        current.resLoader->LanguageID(code.isEmpty() ? GetLangCode() : code);
        return current.resLoader;
    } catch (...) {
        return {};
    }
}

FrmResLoaderPtr GetFrmResLoader() {
    try {
        LanguageState& current = state();
        if (!current.frmResLoader) {
            current.frmResLoader = CreateObjectAs<FrmResLoader>(progid::FrmResLoader);
        }
        return current.frmResLoader;
    } catch (...) {
        return {};
    }
}

QString ApplyFrmFont(QObject* window) {
    const PendingErrorKeeper keeper;
    try {
        const FrmResLoaderPtr loader = GetFrmResLoader();
        if (!loader) {
            throw AutomationError(ErrorNumber::ObjectNotSet);
        }
        return CStr(loader->SetFrmFont(window, GetLangCode()));
    } catch (...) {
        return asAutomationError(std::current_exception()).description();
    }
}

QString LoadFrmTexts(QObject* window, ObjectPtr extra) {
    const PendingErrorKeeper keeper;
    try {
        ApplyFrmFont(window);
        const FrmResLoaderPtr loader = GetFrmResLoader();
        if (!loader) {
            throw AutomationError(ErrorNumber::ObjectNotSet);
        }
        const ResStringListPtr list =
            loader->LoadFrmResStrings(window, GetLangCode(), kResFolder, kResFileBaseName, extra);
        if (!list) {
            throw AutomationError(ErrorNumber::ObjectNotSet);
        }
        const int32_t hi = list->UBound();
        const int32_t lo = list->LBound();
        QString texts;
        for (int64_t i = lo; i <= hi; ++i) {
            int32_t index = static_cast<int32_t>(i);
            texts += list->Item(index) + u"\r\n"_s;
        }
        return texts;
    } catch (...) {
        return asAutomationError(std::current_exception()).description();
    }
}

void ReleaseLanguageState() { state() = LanguageState{}; }

}  // namespace orb
