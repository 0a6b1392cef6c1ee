/*
 * Keeps a plain-text editor within a length limit that counts each line break as two characters,
 * matching the CR LF form Text and SetText convert to and from. room gives the space left once the
 * current selection is replaced. keyPressEvent, inputMethodEvent and insertFromMimeData each
 * measure incoming text against it and drop or cut what does not fit.
 */
#include "windows/user_info/multi_line_text_box.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>

using namespace Qt::Literals::StringLiterals;

namespace orb {

MultiLineTextBox::MultiLineTextBox(QWidget* parent) : QPlainTextEdit(parent) {
    // Tab moves focus instead of typing, so it never counts toward the limit.
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
}

QString MultiLineTextBox::Text() const {
    QString text = toPlainText();
    text.replace(u'\n', u"\r\n"_s);
    return text;
}

void MultiLineTextBox::SetText(const QString& text) {
    QString plain = text;
    plain.replace(u"\r\n"_s, u"\n"_s);
    setPlainText(plain);
}

int MultiLineTextBox::countedLength(const QString& plain) {
    // Example: a, a line break, b counts 3 plus 1 = 4, the length of the CR LF text Text returns.
    return int(plain.size() + plain.count(u'\n'));
}

int MultiLineTextBox::TextLength() const { return countedLength(toPlainText()); }

int MultiLineTextBox::room() const {
    if (m_maxLength <= 0) {
        return std::numeric_limits<int>::max();
    }
    QString selected = textCursor().selectedText();
    // selectedText marks line breaks with U+2029; turning them back into line feeds makes them
    // count two. Example: limit 10, text counting 6, selection counting 4 leaves 8.
    selected.replace(QChar::ParagraphSeparator, u'\n');
    return m_maxLength - TextLength() + countedLength(selected);
}

void MultiLineTextBox::keyPressEvent(QKeyEvent* event) {
    const bool newLine = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const QString typed = newLine ? u"\n"_s : event->text();
    // Ctrl shortcuts and control characters such as Backspace are never held back.
    const bool types = newLine || (!typed.isEmpty() && typed.at(0).unicode() >= 32 &&
                                   !(event->modifiers() & Qt::ControlModifier));
    if (types && countedLength(typed) > room()) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void MultiLineTextBox::inputMethodEvent(QInputMethodEvent* event) {
    const QString commit = event->commitString();
    if (!commit.isEmpty() && countedLength(commit) > room()) {
        QInputMethodEvent trimmed(event->preeditString(), event->attributes());
        // room is below 0 when SetText put in more than the limit, hence the clamp to 0.
        trimmed.setCommitString(commit.left(std::max(0, room())), event->replacementStart(),
                                event->replacementLength());
        QPlainTextEdit::inputMethodEvent(&trimmed);
        return;
    }
    QPlainTextEdit::inputMethodEvent(event);
}

void MultiLineTextBox::insertFromMimeData(const QMimeData* source) {
    if (!source->hasText()) {
        return;
    }
    QString text = source->text();
    text.replace(u"\r\n"_s, u"\n"_s);
    text.replace(u'\r', u'\n');
    // Cut what does not fit, never half a line break.
    int fit = std::max(0, room());
    QString kept;
    for (const QChar c : text) {
        const int size = c == u'\n' ? 2 : 1;
        // Example: with 3 left, pasting a, b, a line break keeps a and b; the break needs 2 with 1
        // left and stops the loop.
        if (size > fit) {
            break;
        }
        kept += c;
        fit -= size;
    }
    textCursor().insertText(kept);
    ensureCursorVisible();
}

}  // namespace orb
