/*
 * Applies a language's font and translated texts to a Qt window. SetFrmFont picks a font for the
 * language code and sets it on the window and on each child that has its own font.
 * LoadFrmResStrings translates the window title, label texts, group box titles and button texts
 * through the m_strings catalogue, and records each text it changes. Both methods turn a null or
 * non-widget window into an AutomationError. Results come back as a TextList.
 */
#include "providers/frm_res_loader.h"

#include <functional>

#include <QAbstractButton>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QToolButton>
#include <QWidget>

#include "automation/runtime_error.h"
#include "text/space_trim.h"

using namespace Qt::Literals::StringLiterals;

namespace orb {

namespace {

// Point size for both Chinese languages; "en" keeps the system font's size.
constexpr int kCjkPointSize = 9;

// Faces Debian ships for each script, best first.
const QStringList kSimplifiedFaces = {u"Noto Sans CJK SC"_s,   u"Source Han Sans SC"_s,
                                      u"Source Han Sans CN"_s, u"WenQuanYi Micro Hei"_s,
                                      u"WenQuanYi Zen Hei"_s,  u"AR PL UMing CN"_s};
const QStringList kTraditionalFaces = {u"Noto Sans CJK TC"_s, u"Source Han Sans TC"_s,
                                       u"Source Han Sans TW"_s, u"AR PL UMing TW"_s,
                                       u"WenQuanYi Zen Hei"_s};

// Null raises ObjectNotSet; a QObject that is not a QWidget raises TypeMismatch.
QWidget* windowWidget(QObject* window) {
    if (window == nullptr) {
        throw AutomationError(ErrorNumber::ObjectNotSet);
    }
    auto* widget = qobject_cast<QWidget*>(window);
    if (widget == nullptr) {
        throw AutomationError(ErrorNumber::TypeMismatch);
    }
    return widget;
}

// Zero-based list: an empty list answers UBound -1, so a caller's loop from LBound to UBound runs
// no times.
class TextList : public ResStringList {
public:
    explicit TextList(QStringList items) : m_items(std::move(items)) {}

    int32_t UBound() override { return int32_t(m_items.size()) - 1; }
    int32_t LBound() override { return 0; }
    QString Item(int32_t& index) override {
        if (index < 0 || index >= m_items.size()) {
            throw AutomationError(ErrorNumber::SubscriptOutOfRange);
        }
        return m_items.at(index);
    }

private:
    QStringList m_items;
};

}  // namespace

// Any code other than "en" or "cht" gets the Simplified faces. Faces that are not installed are
// dropped; when none is installed the system family stays, but the size still becomes 9 pt.
QFont LanguageFont(const QString& code) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    if (code == u"en"_s) {
        return font;
    }
    QStringList faces;
    for (const QString& face : code == u"cht"_s ? kTraditionalFaces : kSimplifiedFaces) {
        if (QFontDatabase::hasFamily(face)) {
            faces << face;
        }
    }
    if (!faces.isEmpty()) {
        // The later faces stand in for glyphs the first one lacks.
        font.setFamilies(faces);
    }
    font.setPointSize(kCjkPointSize);
    return font;
}

Variant WidgetFrmResLoader::SetFrmFont(QObject* window, const QString& code) {
    QWidget* widget = windowWidget(window);
    const QFont font = LanguageFont(code);
    widget->setFont(font);
    // A control given its own font at design time does not inherit the window's.
    const QList<QWidget*> controls = widget->findChildren<QWidget*>();
    for (QWidget* control : controls) {
        // Only the family and size are replaced, so a control's own weight or style survives.
        if (control->testAttribute(Qt::WA_SetFont)) {
            QFont own = control->font();
            own.setFamilies(font.families());
            own.setPointSizeF(font.pointSizeF());
            control->setFont(own);
        }
    }
    // For example, "Noto Sans CJK SC, 9 pt".
    return Variant(u"%1, %2 pt"_s.arg(font.family()).arg(font.pointSizeF()));
}

ResStringListPtr WidgetFrmResLoader::LoadFrmResStrings(QObject* window, const QString& code,
                                                       const QString& folder,
                                                       const QString& baseName, ObjectPtr&) {
    QWidget* widget = windowWidget(window);
    QStringList applied;
    // With "chs", no control is touched and the catalogue is not configured.
    if (code == u"chs"_s) {
        return std::make_shared<TextList>(applied);
    }
    m_strings.ResDirectory(folder);
    m_strings.ResFileBaseName(baseName);
    m_strings.LanguageID(code);

    const auto apply = [&](QObject* control, const QString& text,
                           const std::function<void(const QString&)>& set) {
        const QString core = TrimSpaces(text);
        if (core.isEmpty()) {
            return;
        }
        QString translation;
        try {
            translation = m_strings.translate(core);
        } catch (const AutomationError& error) {
            // Any other catalogue error leaves the method, and controls already translated keep
            // their new text.
            if (error.number() == QmResLoader::kNoTranslation) {
                return;  // not in the catalogue: the designed text stays
            }
            throw;
        }
        // The core is the text with its spaces trimmed, so it is first found at the end of the
        // leading spaces. For example, "  确定 " with translation "OK" becomes "  OK ".
        const qsizetype lead = text.indexOf(core);
        const QString localized = text.left(lead) + translation + text.mid(lead + core.size());
        set(localized);
        // Reported as objectName=text, so an unnamed control shows as "=text".
        applied << control->objectName() + u'=' + localized;
    };

    apply(widget, widget->windowTitle(), [widget](const QString& t) { widget->setWindowTitle(t); });
    const QList<QWidget*> controls = widget->findChildren<QWidget*>();
    for (QWidget* control : controls) {
        // Checked in this order; widgets of other kinds keep their texts.
        if (auto* label = qobject_cast<QLabel*>(control)) {
            apply(label, label->text(), [label](const QString& t) {
                label->setText(t);
                if (label->property(kAutoSizeProperty).toBool()) {
                    label->adjustSize();
                }
            });
        } else if (auto* frame = qobject_cast<QGroupBox*>(control)) {
            apply(frame, frame->title(), [frame](const QString& t) { frame->setTitle(t); });
        } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            // A tool button showing an action takes its text from the action's owner.
            const auto* tool = qobject_cast<QToolButton*>(button);
            // A tool button with a default action is skipped, because its text comes from the
            // action.
            if (tool == nullptr || tool->defaultAction() == nullptr) {
                apply(button, button->text(), [button](const QString& t) { button->setText(t); });
            }
        }
    }
    return std::make_shared<TextList>(applied);
}

}  // namespace orb
