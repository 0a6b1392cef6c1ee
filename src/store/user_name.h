#pragma once

#include <QString>

namespace orb::store {

// What is wrong with a name a caller wants to store, if anything.
enum class NameProblem {
    None,
    Empty,             // nothing but white space (of any script)
    InvalidCharacter,  // a control or format character (bidirectional controls, zero-width
                       // characters), an unassigned code point, a lone surrogate or U+0000
};
NameProblem CheckName(const QString& name);

// The name as it is stored: in Unicode normalization form C.
QString StoredName(const QString& name);

// The name as names are compared, which keeps them unique: NFKC with full case folding
// (Unicode's NFKC_Casefold), white space of any script around it removed. Full-width and
// accented forms, letter case of every script and U+3000 around a name all compare equal.
QString NameKey(const QString& name);

// The start of a name as typed (the first letters of a name being looked for), as the start
// of its key: folded as NameKey folds, white space before it removed and after it kept.
QString NameKeyStart(const QString& typed);
// A text above every key that begins with start, and below every other key above start: the
// keys that begin with start are those from start up to it.
QString NameKeyStartEnd(const QString& start);

// The confusable skeleton of a name's key (Unicode TR 39, as ICU's spoof checker computes
// it): two names with one skeleton look alike ("admin" in Latin and with a Cyrillic "а").
QString NameSkeleton(const QString& name);

// Whether every engine keeps the text exactly as given: valid UTF-16 (no unpaired surrogate,
// which has no UTF-8 form) without the character U+0000 (which PostgreSQL's text lacks).
bool IsStorableText(const QString& text);

// Whether a name holds a control character (a tab, a line break, ...), which no login name
// may contain.
bool HasControlCharacter(const QString& name);

}  // namespace orb::store
