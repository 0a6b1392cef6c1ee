#pragma once

#include <functional>

#include <QString>

namespace orb {

// Style flags and answers of a message box, with the runtime's values.
namespace mb {
inline constexpr int OKOnly = 0;
inline constexpr int YesNo = 4;
inline constexpr int Critical = 16;
inline constexpr int Question = 32;
inline constexpr int Exclamation = 48;
inline constexpr int Information = 64;
inline constexpr int DefaultButton2 = 256;

inline constexpr int OK = 1;
inline constexpr int Yes = 6;
inline constexpr int No = 7;
}  // namespace mb

// What a message box showed.
struct ShownMessage {
    QString text;
    QString title;
    int flags = 0;
    QString details;  // shown collapsed under the text, for whoever has to mend things

    int buttons() const { return flags & 0x0F; }
    int icon() const { return flags & 0xF0; }
    bool secondButtonIsDefault() const { return (flags & mb::DefaultButton2) != 0; }
};

// Shows a message box modal to the application and answers the button pressed (mb::OK,
// mb::Yes, mb::No). Closing it with Escape answers No for Yes/No and OK otherwise.
// Details (where, the engine's own words, numbers) go under the text, collapsed.
int MsgBox(const QString& text, int flags, const QString& title, const QString& details = {});

// Tests answer message boxes instead of a person: while a hook is installed, MsgBox calls it
// and answers what it answers, showing nothing.
using MessageBoxHook = std::function<int(const ShownMessage&)>;
void SetMessageBoxHook(MessageBoxHook hook);

}  // namespace orb
