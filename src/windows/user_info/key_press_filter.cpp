/*
 * Runs every character headed for a text box past a handler before the box sees it. eventFilter
 * turns a single key press into a code with KeyCodeOf and blocks it when passes finds the handler
 * zeroed that code. Key presses carrying several characters, and input-method commits, go through
 * forwardEach, which resends each accepted character as its own event; m_forwarding lets those
 * resent events through without judging them twice.
 */
#include "windows/user_info/key_press_filter.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScopedValueRollback>

namespace orb {

KeyPressFilter::KeyPressFilter(QWidget* box, Handler handler, CodePage codePage)
    : QObject(box), m_handler(std::move(handler)), m_codePage(codePage) {
    box->installEventFilter(this);
    if (auto* edit = qobject_cast<QPlainTextEdit*>(box)) {
        // The editor's viewport gets the filter too, so events delivered there are judged as well.
        edit->viewport()->installEventFilter(this);
    }
}

int16_t KeyPressFilter::KeyCodeOf(int key, Qt::KeyboardModifiers modifiers, const QString& text,
                                  CodePage codePage) {
    if (key == Qt::Key_Backspace) {
        return 8;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        return 13;
    }
    // Ctrl plus a letter counts from A as 1: Ctrl+C is Qt::Key_C minus Qt::Key_A plus 1, that is
    // 3.
    if ((modifiers & Qt::ControlModifier) && key >= Qt::Key_A && key <= Qt::Key_Z) {
        return int16_t(key - Qt::Key_A + 1);
    }
    // Other control characters and DEL type nothing: they give 0 and pass unfiltered.
    if (text.isEmpty() || text.at(0).unicode() < 32 || text.at(0).unicode() == 127) {
        return 0;
    }
    return AnsiCharCode(text.at(0), codePage);
}

bool KeyPressFilter::passes(int16_t code) const {
    // The handler works on a copy; a copy it set to 0 means the key is refused.
    int16_t keyAscii = code;
    m_handler(keyAscii);
    return keyAscii != 0;
}

bool KeyPressFilter::eventFilter(QObject* watched, QEvent* event) {
    // An event this filter resends itself was already judged.
    if (m_forwarding) {
        return false;
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->text().size() > 1 && !(key->modifiers() & Qt::ControlModifier)) {
            // Several characters in one event (a composed key): one key press each.
            forwardEach(watched, key->text(), [&](const QString& character) {
                QKeyEvent single(QEvent::KeyPress, key->key(), key->modifiers(), character);
                QCoreApplication::sendEvent(watched, &single);
            });
            return true;
        }
        const int16_t code = KeyCodeOf(key->key(), key->modifiers(), key->text(), m_codePage);
        // Code 0 passes without asking the handler; any other code is blocked only when the
        // handler refuses it.
        return code != 0 && !passes(code);
    }
    if (event->type() == QEvent::InputMethod) {
        auto* input = static_cast<QInputMethodEvent*>(event);
        if (input->commitString().isEmpty()) {
            return false;
        }
        // Each committed character is judged against the text as it is after the ones
        // before it went in.
        forwardEach(watched, input->commitString(), [&](const QString& character) {
            QInputMethodEvent single;
            single.setCommitString(character);
            QCoreApplication::sendEvent(watched, &single);
        });
        // The original event is swallowed below, so its preedit text is resent on its own, marked
        // as forwarded.
        if (!input->preeditString().isEmpty()) {
            QInputMethodEvent preedit(input->preeditString(), input->attributes());
            const QScopedValueRollback forwarding(m_forwarding, true);
            QCoreApplication::sendEvent(watched, &preedit);
        }
        return true;
    }
    return false;
}

void KeyPressFilter::forwardEach(QObject* watched, const QString& text,
                                 const std::function<void(const QString&)>& send) {
    Q_UNUSED(watched);
    for (const QChar c : text) {
        if (passes(AnsiCharCode(c, m_codePage))) {
            // The rollback clears the flag after each send, so later events reaching the box are
            // filtered again.
            const QScopedValueRollback forwarding(m_forwarding, true);
            send(QString(c));
        }
    }
}

}  // namespace orb
