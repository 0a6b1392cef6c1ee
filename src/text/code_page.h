#pragma once

#include <cstdint>

#include <QChar>
#include <QString>

namespace orb {

// The single- or double-byte code page that typed text is measured in, as a Windows
// installation's ANSI code page would be.
enum class CodePage { Gbk = 936, Big5 = 950, Windows1252 = 1252 };

// The installation's code page: the environment variable ORB_CODE_PAGE ("936"/"GBK",
// "950"/"BIG5", "1252"/"CP1252"; unknown means GBK) when it is set, otherwise the code page
// of the installation's language (SetLanguageCodePage), GBK until the language is known.
CodePage InstallationCodePage();
// The code page of the installation's language, as the language lookup finds it: Big5 for
// Traditional Chinese, GBK otherwise.
void SetLanguageCodePage(CodePage codePage);
CodePage CodePageFromSetting(const QString& setting);

// The code of one UTF-16 code unit in the code page as a signed 16-bit value: a single byte
// gives 0..255, a double byte gives (lead << 8 | trail), negative since the lead byte has
// its high bit set. A unit the code page cannot represent gives the code of "?".
int16_t AnsiCharCode(QChar unit, CodePage codePage);

}  // namespace orb
