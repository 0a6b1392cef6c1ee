#include "host/host_commands.h"
#include "i18n/language.h"
#include "store/store_codes.h"

using namespace Qt::Literals::StringLiterals;

namespace orb::host {

QString DisplayedDescription(int32_t id, const QString& description) {
    return id == kAdministratorId ? GetLangText(description) : description;
}

QString DisplayedDescription(const UserRow& user) {
    return DisplayedDescription(user.id, user.description);
}

QString SaveRefusalText(int16_t answer, const QString& userName) {
    switch (static_cast<SaveResult>(answer)) {
        case SaveResult::NameInUse:
            return u"the user name '%1' is already in use"_s.arg(userName);
        case SaveResult::EmptyName:
            return u"the user name is empty"_s;
        case SaveResult::NameTooLong:
            return u"the user name is longer than the store takes"_s;
        case SaveResult::InvalidName:
            return u"the user name '%1' holds a control or format character or an unassigned "
                   u"code point"_s.arg(userName);
        case SaveResult::MissingField:
            return u"the store was not sent every field it needs for '%1'"_s.arg(userName);
        case SaveResult::UnknownUser:
            return u"no user '%1'"_s.arg(userName);
        case SaveResult::AdministratorLocked:
            return u"the built-in administrator cannot be disabled"_s;
        case SaveResult::ValueOutOfRange:
            return u"a value for '%1' is out of range"_s.arg(userName);
        case SaveResult::ChangedMeanwhile:
            return u"user '%1' was changed by someone else since it was read"_s.arg(userName);
        case SaveResult::Saved:
            break;
    }
    return u"the store refused user '%1' (answer %2)"_s.arg(userName).arg(answer);
}

}  // namespace orb::host
