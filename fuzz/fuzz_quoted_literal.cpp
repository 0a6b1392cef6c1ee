// The store unwraps text literals ('O''Brien') and compares names by their key. For any text:
// a literal is either refused or stands for exactly one text that quotes back to it, any text
// quoted unwraps to itself, and a key is its own key, without white space around it.

#include "fuzz_support.h"
#include "store/quoted_literal.h"
#include "store/user_name.h"

using namespace Qt::Literals::StringLiterals;
using orb::fuzz::Require;

namespace {

QString quoted(QString text) { return u"'"_s + text.replace(u"'"_s, u"''"_s) + u"'"_s; }

QString latinUpper(QString text) {
    for (QChar& c : text) {
        if (c >= u'a' && c <= u'z') {
            c = QChar(c.unicode() - (u'a' - u'A'));
        }
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = orb::fuzz::TextOf(data, size);

    if (const std::optional<QString> unquoted = orb::store::UnquoteLiteral(text)) {
        Require(quoted(*unquoted) == text, "a literal is the quoted form of what it stands for");
    }
    const std::optional<QString> back = orb::store::UnquoteLiteral(quoted(text));
    Require(back && *back == text, "any text quoted unwraps to itself");

    const QString key = orb::store::NameKey(text);
    Require(orb::store::NameKey(key) == key, "a key is its own key");
    Require(orb::store::NameKey(u" "_s + text + u"  "_s) == key,
            "surrounding spaces do not change a key");
    Require(orb::store::NameKey(latinUpper(text)) == key, "Latin case does not change a key");
    // Folding may lengthen a name (U+00DF becomes "ss"), but a key never starts or ends in
    // white space, of any script.
    Require(key.isEmpty() || (!key.front().isSpace() && !key.back().isSpace()),
            "a key has no white space around it");
    return 0;
}
