/*
 * Builds the texts that commands print. The administrator's description goes through the language
 * lookup while other users' descriptions are printed as stored, and a save refusal code becomes
 * one line naming the user, followed by the refusal's English error text.
 */
#include "component/save_refusal.h"
#include "host/host_commands.h"
#include "i18n/language.h"

using namespace Qt::Literals::StringLiterals;

namespace orb::host {

QString DisplayedDescription(int32_t id, const QString& description) {
    return id == kAdministratorId ? GetLangText(description) : description;
}

QString DisplayedDescription(const UserRow& user) {
    return DisplayedDescription(user.id, user.description);
}

QString SaveRefusalLine(int16_t answer, const QString& userName) {
    return u"user '%1': "_s.arg(userName) +
           GetErrorText(SaveRefusalText(answer, RefusalShownIn::CommandLine), u"en"_s);
}

}  // namespace orb::host
