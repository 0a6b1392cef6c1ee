#pragma once

#include <cstdint>
#include <functional>

#include <QObject>
#include <QString>

#include "text/code_page.h"

namespace orb {

// Turns every way a character reaches a text box into key presses with the key codes the
// typing rules expect, and lets a handler cancel each one (by setting the code to 0):
// - a typed key: its character's code in the installation's code page as a signed 16-bit
//   value (a double-byte character is negative), or the control code of Backspace (8),
//   Enter (13) and Ctrl+letter (Ctrl+C 3, Ctrl+V 22, Ctrl+X 24, Ctrl+Z 26);
// - text an input method commits: one key press per character, so Chinese typed through
//   an input method counts two bytes a character; refused characters are dropped.
// Keys that type nothing (arrows, Delete, Tab, function keys) pass unfiltered, and so does
// text pasted from the context menu: only the box's character limit bounds it.
class KeyPressFilter : public QObject {
    Q_OBJECT

public:
    using Handler = std::function<void(int16_t& keyAscii)>;

    // Filters the keys of a QLineEdit or QPlainTextEdit.
    KeyPressFilter(QWidget* box, Handler handler, CodePage codePage);

    // The key code a key event gives, or 0 when it types nothing.
    static int16_t KeyCodeOf(int key, Qt::KeyboardModifiers modifiers, const QString& text,
                             CodePage codePage);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool passes(int16_t code) const;
    // Sends each character that passes on its own, unfiltered.
    void forwardEach(QObject* watched, const QString& text,
                     const std::function<void(const QString&)>& send);

    Handler m_handler;
    CodePage m_codePage;
    bool m_forwarding = false;
};

}  // namespace orb
