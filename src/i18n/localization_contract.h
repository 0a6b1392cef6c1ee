#pragma once

// The members of the three localization components that the text lookup relies on. The
// components are outside the lookup: it reaches them by ProgID only, so tests and other
// installations can put their own behind the same names.

#include <cstdint>
#include <memory>

#include <QString>

#include "automation/object.h"
#include "automation/variant.h"

class QObject;

namespace orb {

// Q7LangInfo.LangInfo: tells the language the installation runs in.
class LangInfo : public Object {
public:
    // "chs", "en" or "cht" as the installation states it; other values are possible.
    virtual QString CurrentLanguage() = 0;
};
using LangInfoPtr = std::shared_ptr<LangInfo>;

// Q7ResLoader.Loader: the string resources behind a folder, a base name and a language.
// The three properties are write-only here (set as Name(value)).
class ResLoader : public Object {
public:
    // Empty: the folder of the running program.
    virtual void ResDirectory(const QString& folder) = 0;
    virtual void ResFileBaseName(const QString& baseName) = 0;
    virtual void LanguageID(const QString& code) = 0;

    // The translation of a built-in text. Raises an AutomationError when the resources hold
    // none; an empty answer is an empty translation, not a missing one.
    virtual Variant LoadString(const QString& text) = 0;
    virtual Variant LoadString2(const QString& text) = 0;
};
using ResLoaderPtr = std::shared_ptr<ResLoader>;

// The list LoadFrmResStrings answers: items LBound() to UBound(), read by index.
class ResStringList : public Object {
public:
    virtual int32_t UBound() = 0;
    virtual int32_t LBound() = 0;
    // The default member.
    virtual QString Item(int32_t& index) = 0;

    QString operator()(int32_t& index) { return Item(index); }
};
using ResStringListPtr = std::shared_ptr<ResStringList>;

// FrmRes.FrmResLoader: applies a language's font and texts to a whole window. The window is
// passed as its QObject so the callers need no widget library.
class FrmResLoader : public Object {
public:
    // Gives the window the language's font; the answer is taken as text.
    virtual Variant SetFrmFont(QObject* window, const QString& code) = 0;
    // Applies the texts found under folder and baseName for the language to the window's
    // controls. extra is passed through from the caller, which may leave it empty.
    virtual ResStringListPtr LoadFrmResStrings(QObject* window, const QString& code,
                                               const QString& folder, const QString& baseName,
                                               ObjectPtr& extra) = 0;
};
using FrmResLoaderPtr = std::shared_ptr<FrmResLoader>;

}  // namespace orb
