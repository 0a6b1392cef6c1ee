#include "store/quoted_literal.h"

#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace orb::store {

std::optional<QString> UnquoteLiteral(const QString& literal) {
    // Possessive repeats: a long text with no closing quote fails at once, without
    // backtracking through every way of splitting it.
    static const QRegularExpression kLiteral(
        QRegularExpression::anchoredPattern(u"'((?:[^']++|'')*+)'"_s));
    const QRegularExpressionMatch match = kLiteral.match(literal);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    return match.captured(1).replace(u"''"_s, u"'"_s);
}

}  // namespace orb::store
