#pragma once

#include <Qt>

namespace orb {

// Key codes as the keyboard handlers receive them.
inline constexpr int kVbKeyF1 = 112;

// The key code of a Qt key: letters and digits are their upper-case character codes, F1 to
// F12 are 112 to 123; other keys keep Qt's code.
inline int VbKeyCode(int qtKey) {
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) {
        return kVbKeyF1 + (qtKey - Qt::Key_F1);
    }
    return qtKey;
}

// Shift state bits: Shift 1, Ctrl 2, Alt 4.
inline int ShiftFromModifiers(Qt::KeyboardModifiers modifiers) {
    return ((modifiers & Qt::ShiftModifier) ? 1 : 0) | ((modifiers & Qt::ControlModifier) ? 2 : 0) |
           ((modifiers & Qt::AltModifier) ? 4 : 0);
}

inline Qt::KeyboardModifiers ModifiersFromShift(int shift) {
    Qt::KeyboardModifiers modifiers;
    modifiers.setFlag(Qt::ShiftModifier, shift & 1);
    modifiers.setFlag(Qt::ControlModifier, shift & 2);
    modifiers.setFlag(Qt::AltModifier, shift & 4);
    return modifiers;
}

}  // namespace orb
