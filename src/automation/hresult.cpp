/*
 * Formats a status as 0x plus eight upper-case hex digits, so S_FALSE becomes 0x00000001.
 */
#include "automation/hresult.h"

using namespace Qt::Literals::StringLiterals;

namespace orb {

QString HResultText(HRESULT status) {
    return u"0x"_s +
           QString::number(static_cast<uint32_t>(status), 16).rightJustified(8, u'0').toUpper();
}

}  // namespace orb
