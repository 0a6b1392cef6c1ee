/*
 * Gives user names their forms with ICU. StoredName keeps the NFC form. NameKey keeps the
 * NFKC_Casefold form, trimmed of white space, which decides uniqueness. NameSkeleton keeps the
 * confusable skeleton of that key. NameKeyStart and NameKeyStartEnd bound a prefix search over
 * keys. Each ICU call writes through filled(), and each form falls back to its unnormalized input
 * when ICU fails.
 */
#include "store/user_name.h"

#include <algorithm>
#include <mutex>
#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/uspoof.h>
#include <unicode/utf16.h>

#include <QList>

namespace orb::store {

namespace {

const UChar* utf16(const QString& text) { return reinterpret_cast<const UChar*>(text.utf16()); }

// Runs an ICU call that fills a buffer, growing it once when ICU asks for more room.
template <class Fill>
QString filled(qsizetype guess, Fill fill) {
    // Example: a 5-unit name gives a guess of 10, raised to 16; on overflow, length is the size
    // ICU needs and the second call uses exactly that.
    QString out(std::max<qsizetype>(guess, 16), Qt::Uninitialized);
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = fill(reinterpret_cast<UChar*>(out.data()), int32_t(out.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        out.resize(length);
        status = U_ZERO_ERROR;
        length = fill(reinterpret_cast<UChar*>(out.data()), int32_t(out.size()), &status);
    }
    if (U_FAILURE(status)) {
        // A null QString signals failure; callers test isNull() to fall back to their input.
        return {};
    }
    out.resize(length);
    return out;
}

QString normalized(const UNormalizer2* form, const QString& text) {
    return filled(text.size() * 2, [&](UChar* dest, int32_t capacity, UErrorCode* status) {
        return unorm2_normalize(form, utf16(text), int32_t(text.size()), dest, capacity, status);
    });
}

const UNormalizer2* nfc() {
    UErrorCode status = U_ZERO_ERROR;
    return unorm2_getNFCInstance(&status);
}

const UNormalizer2* nfkcCasefold() {
    UErrorCode status = U_ZERO_ERROR;
    return unorm2_getNFKCCasefoldInstance(&status);
}

// One checker for the process: computing skeletons with it is safe from any thread.
const USpoofChecker* spoofChecker() {
    // Built once on first use through C++ static initialization; nullptr when ICU cannot open it,
    // which NameSkeleton treats as having no skeleton.
    static USpoofChecker* checker = [] {
        UErrorCode status = U_ZERO_ERROR;
        USpoofChecker* made = uspoof_open(&status);
        return U_SUCCESS(status) ? made : nullptr;
    }();
    return checker;
}

bool isWhiteSpace(char32_t c) { return u_isUWhiteSpace(UChar32(c)); }

QString trimmedWhiteSpace(const QString& text, bool atEnd = true) {
    const QList<uint> points = text.toUcs4();
    auto first = std::ranges::find_if_not(points, isWhiteSpace);
    auto last = atEnd ? std::find_if_not(points.rbegin(), points.rend(), isWhiteSpace).base()
                      : points.end();
    // A text that is all white space, or empty, leaves first at or past last, giving an empty
    // string.
    if (first >= last) {
        return {};
    }
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(&*first), last - first);
}

}  // namespace

NameProblem CheckName(const QString& name) {
    // Checked first, so the loop below sees only well-formed surrogate pairs and U+0000 is already
    // refused.
    if (!IsStorableText(name)) {
        return NameProblem::InvalidCharacter;
    }
    bool onlyWhiteSpace = true;
    for (const uint point : name.toUcs4()) {
        switch (u_charType(UChar32(point))) {
            case U_CONTROL_CHAR:
            case U_FORMAT_CHAR:
            case U_UNASSIGNED:
            case U_SURROGATE:
                return NameProblem::InvalidCharacter;
            default:
                break;
        }
        onlyWhiteSpace = onlyWhiteSpace && isWhiteSpace(point);
    }
    // An empty name never clears the flag and answers Empty; two spaces and U+3000 answer Empty,
    // while a zero-width space, a format character, answers InvalidCharacter.
    return onlyWhiteSpace ? NameProblem::Empty : NameProblem::None;
}

QString StoredName(const QString& name) {
    const QString stored = normalized(nfc(), name);
    return stored.isNull() ? name : stored;
}

QString NameKey(const QString& name) {
    const QString folded = normalized(nfkcCasefold(), name);
    return trimmedWhiteSpace(folded.isNull() ? name : folded);
}

QString NameKeyStart(const QString& typed) {
    const QString folded = normalized(nfkcCasefold(), typed);
    // Example: typed "  ＡＢ " folds to "ab ", with the leading white space dropped and the trailing
    // space kept for the prefix.
    return trimmedWhiteSpace(folded.isNull() ? typed : folded, false);
}

QString NameKeyStartEnd(const QString& start) {
    // U+10FFFF, the highest code point, is a noncharacter that no name holds.
    return start + QString::fromUcs4(U"\U0010FFFF", 1);
}

QString NameSkeleton(const QString& name) {
    QString key = NameKey(name);
    const USpoofChecker* checker = spoofChecker();
    // An empty key has no skeleton to compute and is returned as it is.
    if (!checker || key.isEmpty()) {
        return key;
    }
    const QString skeleton =
        filled(key.size() * 2, [&](UChar* dest, int32_t capacity, UErrorCode* status) {
            return uspoof_getSkeleton(checker, 0, utf16(key), int32_t(key.size()), dest, capacity,
                                      status);
        });
    return skeleton.isNull() ? key : skeleton;
}

bool IsStorableText(const QString& text) {
    return QStringView(text).isValidUtf16() && !text.contains(QChar(u'\0'));
}

bool HasControlCharacter(const QString& name) {
    // Checks UTF-16 units for C0 controls and DEL only; C1 controls and format characters are
    // caught by CheckName's categories.
    return std::ranges::any_of(name, [](QChar c) { return c.unicode() < 0x20 || c == u'\x7f'; });
}

}  // namespace orb::store
