#pragma once

#include <QPlainTextEdit>

namespace orb {

// A multi-line text box that holds at most maxLength characters however the text arrives
// (typed, committed by an input method, pasted or dropped). Its text uses CR LF line
// breaks, as the stored descriptions do, and a line break counts two characters.
class MultiLineTextBox : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit MultiLineTextBox(QWidget* parent = nullptr);

    void setMaxLength(int maxLength) { m_maxLength = maxLength; }
    int maxLength() const { return m_maxLength; }

    QString Text() const;
    void SetText(const QString& text);
    // The length as the limit counts it.
    int TextLength() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // How many more characters fit, with the selection about to be replaced.
    int room() const;
    static int countedLength(const QString& plain);

    int m_maxLength = 0;  // 0: no limit
};

}  // namespace orb
