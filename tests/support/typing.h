#pragma once

// Characters typed into a control one key at a time, as a keyboard or an input method
// delivers them: ASCII letters and digits with their key, anything else (a Chinese character
// an input method commits, a letter with an accent) as text with no key of its own.

#include <QTest>
#include <QWidget>

namespace orb::test {

inline void TypeCharacters(QWidget* box, const QString& text) {
    for (const QChar c : text) {
        const int key = c.isLetterOrNumber() && c.unicode() < 128 ? int(c.toUpper().unicode())
                                                                  : int(Qt::Key_unknown);
        QTest::sendKeyEvent(QTest::Press, box, Qt::Key(key), QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, box, Qt::Key(key), QString(c), Qt::NoModifier);
    }
}

}  // namespace orb::test
