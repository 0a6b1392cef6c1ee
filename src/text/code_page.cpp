/*
 * Maps UTF-16 code units to their codes in one of three code pages. For each code page, a table
 * with an entry for every 16-bit unit is built once, on first use, by converting each unit through
 * iconv. The table is then shared by all threads, with std::call_once guarding the build.
 * AnsiCharCode answers ASCII directly and reads the table for everything else. The installation's
 * code page is taken from the environment variable, read once, when it is set, and otherwise from
 * an atomic set by the language lookup.
 */
#include "text/code_page.h"

#include <array>
#include <atomic>
#include <iconv.h>
#include <mutex>

using namespace Qt::Literals::StringLiterals;

namespace orb {

namespace {

using CodeTable = std::array<int16_t, 0x10000>;

// The return after the switch catches values outside the enum, such as an integer cast to
// CodePage, and treats them as CP1252.
const char* iconvName(CodePage codePage) {
    switch (codePage) {
        case CodePage::Gbk:
            return "CP936";
        case CodePage::Big5:
            return "CP950";
        case CodePage::Windows1252:
            return "CP1252";
    }
    return "CP1252";
}

// One conversion of every UTF-16 code unit, made the first time a code page is used.
CodeTable buildTable(CodePage codePage) {
    CodeTable table;
    // Surrogate halves, units iconv rejects and outputs longer than two bytes are skipped below,
    // so they keep the code of '?'.
    table.fill(int16_t('?'));
    iconv_t converter = iconv_open(iconvName(codePage), "UTF-16LE");
    // (iconv_t)-1 is how iconv_open says it failed.
    if (converter == iconv_t(-1)) {  // NOLINT(performance-no-int-to-ptr)
        // Without a converter, only ASCII maps to itself and every higher unit stays '?'.
        for (int unit = 0; unit < 0x80; ++unit) {
            table[unit] = int16_t(unit);
        }
        return table;
    }
    for (int unit = 0; unit < 0x10000; ++unit) {
        if (unit >= 0xD800 && unit <= 0xDFFF) {
            continue;  // half a surrogate pair is no character of any code page
        }
        // Little-endian order to match the "UTF-16LE" source: 0x4E2D is passed as {0x2D, 0x4E}.
        char in[2] = {char(unit & 0xFF), char(unit >> 8)};
        char out[8];
        char* inPtr = in;
        char* outPtr = out;
        size_t inLeft = sizeof in;
        size_t outLeft = sizeof out;
        // Resets the converter's state, so a failed unit leaves nothing behind for the next.
        iconv(converter, nullptr, nullptr, nullptr, nullptr);
        if (iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft) == size_t(-1)) {
            continue;
        }
        const auto produced = sizeof out - outLeft;
        if (produced == 1) {
            table[unit] = int16_t(quint8(out[0]));
        } else if (produced == 2) {
            // Lead byte high, trail byte low: lead 0xD6 and trail 0xD0 give 0xD6D0, which is
            // stored as the int16_t -10544.
            table[unit] = int16_t(quint16((quint8(out[0]) << 8) | quint8(out[1])));
        }
    }
    iconv_close(converter);
    return table;
}

const CodeTable& tableFor(CodePage codePage) {
    // One flag and table per code page. Index 2 takes anything that is not Gbk or Big5, as
    // iconvName does. Concurrent first callers wait for the single build.
    static std::once_flag flags[3];
    static CodeTable tables[3];
    const int index = codePage == CodePage::Gbk ? 0 : codePage == CodePage::Big5 ? 1 : 2;
    std::call_once(flags[index], [&] { tables[index] = buildTable(codePage); });
    return tables[index];
}

}  // namespace

CodePage CodePageFromSetting(const QString& setting) {
    // Trimmed and upper-cased, so " big5 " matches. Any text not recognised gives Gbk.
    const QString value = setting.trimmed().toUpper();
    if (value == u"950"_s || value == u"BIG5"_s || value == u"CP950"_s) {
        return CodePage::Big5;
    }
    if (value == u"1252"_s || value == u"CP1252"_s) {
        return CodePage::Windows1252;
    }
    return CodePage::Gbk;
}

namespace {

// Atomic because SetLanguageCodePage and the readers may run on different threads.
std::atomic<CodePage> languageCodePage{CodePage::Gbk};

}  // namespace

void SetLanguageCodePage(CodePage codePage) { languageCodePage = codePage; }

CodePage InstallationCodePage() {
    // Static, so the variable is read on the first call only. When set, it overrides
    // SetLanguageCodePage for the rest of the process.
    static const QString setting = qEnvironmentVariable("ORB_CODE_PAGE");
    return setting.isEmpty() ? languageCodePage.load() : CodePageFromSetting(setting);
}

int16_t AnsiCharCode(QChar unit, CodePage codePage) {
    // Pure ASCII text never causes a table to be built.
    if (unit.unicode() < 0x80) {
        return int16_t(unit.unicode());  // ASCII is the same in every supported code page
    }
    return tableFor(codePage)[unit.unicode()];
}

}  // namespace orb
