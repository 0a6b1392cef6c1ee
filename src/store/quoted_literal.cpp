#include "store/quoted_literal.h"

#include <algorithm>

#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace orb::store {

std::optional<QString> UnquoteLiteral(const QString& literal) {
    if (literal.size() < 2 || !literal.startsWith(u'\'') || !literal.endsWith(u'\'')) {
        return std::nullopt;
    }
    // Cut at every doubled quote, from the left: a quote left in a piece was not doubled.
    const QStringList pieces = literal.sliced(1, literal.size() - 2).split(u"''"_s);
    if (std::ranges::any_of(pieces, [](const QString& piece) { return piece.contains(u'\''); })) {
        return std::nullopt;
    }
    return pieces.join(u'\'');
}

}  // namespace orb::store
