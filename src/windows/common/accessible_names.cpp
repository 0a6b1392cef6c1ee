/*
 * Derives accessible names for the fields that labels are buddies of, from the labels' shown text.
 */
#include "windows/common/accessible_names.h"

#include <QLabel>
#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace orb {

QString FieldNameOfLabel(const QString& labelText) {
    static const QRegularExpression accessMark(u"&(.)"_s);
    // Trailing ASCII or full-width colons and whitespace, in any mix.
    static const QRegularExpression endingColon(u"[:：\\s]+$"_s);
    QString name = labelText;
    // Each match takes '&' and the character after it. In "&&", the second '&' is that character,
    // so one '&' remains.
    name.replace(accessMark, u"\\1"_s);  // "&&" stays one "&"
    name.remove(endingColon);
    return name.trimmed();
}

void NameFieldsByTheirLabels(QWidget* window) {
    for (const QLabel* label : window->findChildren<QLabel*>()) {
        if (QWidget* field = label->buddy()) {
            field->setAccessibleName(FieldNameOfLabel(label->text()));
        }
    }
}

}  // namespace orb
