#pragma once

// What an answer of NewUser or UpdateUser other than Saved tells whoever saved, in one place
// for the user dialog and the command line.

#include <cstdint>

#include <QString>

namespace orb {

// Where the refusal is told. Only the advice on what to do next differs.
enum class RefusalShownIn { UserDialog, CommandLine };

// One sentence built in Simplified Chinese, for the localized-text lookup (GetErrorText, which
// keeps the details after "："). The command line prints it in English after the user's name.
QString SaveRefusalText(int16_t answer, RefusalShownIn where);

// The user a change names no longer exists: the same sentence wherever a person meets it.
QString UserGoneText();

}  // namespace orb
