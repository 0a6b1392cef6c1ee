#pragma once

// The localized-text lookup every window uses, and whole-window texts and fonts.
//
// The built-in texts are Simplified Chinese. The lookup asks the language service once per
// thread and, for any other language, asks the string loader for the translation. It never
// raises and never leaves an error behind: whatever fails, the built-in text is shown, and
// an error pending in the caller (the thread's Err() record, or the exception a catch block
// is handling) is as it was afterwards. Each thread keeps its own language and loaders.

#include <cstdint>

#include <QString>

#include "automation/object.h"
#include "i18n/localization_contract.h"

class QObject;

namespace orb {

// Language numbers.
inline constexpr int32_t kLangUndetermined = 0;
inline constexpr int32_t kLangSimplifiedChinese = 1;
inline constexpr int32_t kLangEnglish = 2;
inline constexpr int32_t kLangTraditionalChinese = 3;

// What the lookup passes to the loaders: the program's own folder and the catalogue name.
inline const QString kResFolder = QString();
inline const QString kResFileBaseName = QStringLiteral("Q7Base");

// The text to show for a built-in text in the thread's language.
QString GetLangText(const QString& text);

// The text for a built-in text through LoadString (method 0) or LoadString2 (method 1), in
// the language given by its code ("chs", "en", "cht"), or in the thread's language when the
// code is empty. Spaces (U+0020 only) around the text are kept around the translation.
QString GetLangTextEx(const QString& text, int32_t method, const QString& code);

// The text to show for an error's description, in the language given by its code (empty:
// the thread's language). A description with details ("溢出：FAccessMask") has its standard
// wording looked up and its details kept as they are; details that name something and then
// give a cause ("部件不能创建对象：VTSUsrMgr.cUser，该类未注册") have the cause translated too.
QString GetErrorText(const QString& description, const QString& code = {});

// The thread's language number (1, 2 or 3), asked of Q7LangInfo.LangInfo the first time.
int32_t GetLangID();
// "en" for 2, "cht" for 3, "chs" otherwise.
QString GetLangCode();

// The thread's string loader set to the language code (empty: the thread's language), or
// an empty reference when it cannot be had.
ResLoaderPtr GetResLoader(const QString& code);
// The thread's window-resource loader, or an empty reference.
FrmResLoaderPtr GetFrmResLoader();

// Gives a window its language's font. Answers what the loader answered, or the
// description of the error that stopped it.
QString ApplyFrmFont(QObject* window);

// Applies the language's font and texts to a window. Answers the loader's items, each
// followed by CR LF, or the description of the error that stopped it.
QString LoadFrmTexts(QObject* window, ObjectPtr extra);

// Drops this thread's language and loaders, as the end of the thread does: the next lookup
// asks again. Hosts call it before their application object ends, so that no loader
// outlives it.
void ReleaseLanguageState();

}  // namespace orb
