#include "windows/common/message_box.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTextEdit>

#include "i18n/language.h"

using namespace Qt::Literals::StringLiterals;

namespace orb {

namespace {

MessageBoxHook& hook() {
    static MessageBoxHook instance;
    return instance;
}

QMessageBox::Icon iconFor(int flags) {
    switch (flags & 0xF0) {
        case mb::Critical:
            return QMessageBox::Critical;
        case mb::Question:
            return QMessageBox::Question;
        case mb::Exclamation:
            return QMessageBox::Warning;
        case mb::Information:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

}  // namespace

void SetMessageBoxHook(MessageBoxHook newHook) { hook() = std::move(newHook); }

int MsgBox(const QString& text, int flags, const QString& title, const QString& details) {
    if (hook()) {
        return hook()(ShownMessage{text, title, flags, details});
    }
    QMessageBox box(iconFor(flags), title, text);
    box.setWindowModality(Qt::ApplicationModal);
    if (!details.isEmpty()) {
        box.setDetailedText(details);
        // A screen reader names the details as the window does.
        if (auto* shown = box.findChild<QTextEdit*>()) {
            shown->setAccessibleName(GetLangText(u"详细信息"_s));
        }
    }
    // The buttons say their words through the component's own lookup, so they are in the
    // user's language whether or not the host installed Qt's catalogue.
    if ((flags & 0x0F) == mb::YesNo) {
        QPushButton* yes = box.addButton(QMessageBox::Yes);
        QPushButton* no = box.addButton(QMessageBox::No);
        yes->setText(GetLangText(u"是(&Y)"_s));
        no->setText(GetLangText(u"否(&N)"_s));
        box.setDefaultButton((flags & mb::DefaultButton2) ? no : yes);
        box.setEscapeButton(no);
        box.exec();
        return box.clickedButton() == yes ? mb::Yes : mb::No;
    }
    box.addButton(QMessageBox::Ok)->setText(GetLangText(u"确定"_s));
    box.exec();
    return mb::OK;
}

}  // namespace orb
