#pragma once

#include <QFont>
#include <QString>

#include "i18n/localization_contract.h"
#include "providers/qm_res_loader.h"

namespace orb {

// FrmRes.FrmResLoader for Qt widget windows.
//
// SetFrmFont gives the window, and every control that carries a font of its own (the
// design font), the language's font and answers "<family>, <size> pt".
//
// LoadFrmResStrings puts the window's caption and the texts of its labels, buttons, check
// boxes, option buttons and frames through the string catalogue (QmResLoader, same folder
// rules), keeping spaces around a text as the lookup does. A text the catalogue does not
// hold stays as designed; a missing catalogue is an error. The answer lists what was
// applied, one "<objectName>=<text>" item per text, from index 0. In Simplified Chinese
// the designed texts are the language's own and nothing is applied. extra is not used.
// A label whose property kAutoSizeProperty is true is sized to its new text, as an
// auto-sized label sizes itself whenever its caption changes.
class WidgetFrmResLoader : public FrmResLoader {
public:
    static constexpr int32_t kSubscriptOutOfRange = 9;
    static constexpr char kAutoSizeProperty[] = "autoSize";

    Variant SetFrmFont(QObject* window, const QString& code) override;
    ResStringListPtr LoadFrmResStrings(QObject* window, const QString& code, const QString& folder,
                                       const QString& baseName, ObjectPtr& extra) override;

private:
    QmResLoader m_strings;
};

// The font of a language: the desktop's UI font for "en"; otherwise a CJK face of the
// language's script at 9 pt ("cht" Traditional, anything else Simplified), the first of a
// few common faces the machine has, else the desktop's UI face. Needs a GUI application.
QFont LanguageFont(const QString& code);

}  // namespace orb
