#pragma once

namespace orb {

// Qt's own texts (the OK, Yes and No of a message box, the Close of the help) in the
// installation's language, from Qt's translation catalogues. Installed once per process,
// after the application object is made; a missing catalogue leaves Qt's English texts.
// Answers whether a catalogue was installed.
bool InstallQtTranslations();

}  // namespace orb
