/*
 * Removes U+0020 from both ends by scanning inward from each side.
 */
#include "text/space_trim.h"

namespace orb {

QString TrimSpaces(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == u' ') {
        ++begin;
    }
    // Stops at begin, so all-space text gives an empty result.
    while (end > begin && text.at(end - 1) == u' ') {
        --end;
    }
    return text.sliced(begin, end - begin);
}

}  // namespace orb
