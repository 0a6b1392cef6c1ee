// verify-password, encode-password

#include "component/component_state.h"
#include "host/host_commands.h"
#include "text/password_encoding.h"
#include "text/space_trim.h"

using namespace Qt::Literals::StringLiterals;

namespace orb::host {

// Reads the password from standard input, trims it, encodes it and asks the user service to
// compare it with the stored form for the user named by the first argument. Only Matches returns
// kExitOk; each other answer writes one line to standard error and returns kExitRefused.
int RunVerifyPassword(const HostOptions& options, CommandSession& session) {
    QString name = options.arguments.at(0);
    // Trimmed as every save trims it.
    QString storedForm = EncodePassword(TrimSpaces(ReadPasswordFromStdin(session.in)));
    // The service's answer is converted with CInt and cast to PasswordCheck, so the switch below
    // picks the message.
    const auto check =
        static_cast<PasswordCheck>(CInt(GetUserService()->CheckPassword(name, storedForm)));
    QString reason;
    switch (check) {
        case PasswordCheck::Matches:
            return kExitOk;
        case PasswordCheck::UnknownUser:
        case PasswordCheck::Mismatch:
            // The same words either way, as login programs say it.
            reason = u"the user name or the password is wrong"_s;
            break;
        case PasswordCheck::NoPassword:
            reason =
                u"user '%1' has no password set yet: set one with set-user %1 "
                u"--password-stdin"_s.arg(name);
            break;
        case PasswordCheck::Disabled:
            reason = u"user '%1' is disabled"_s.arg(name);
            break;
        case PasswordCheck::NotPasswordLogin:
            reason = u"user '%1' does not log in with a password"_s.arg(name);
            break;
    }
    session.err << u"orb-usermgr: "_s << reason << u'\n';
    return kExitRefused;
}

// Unlike verify-password, the input is encoded without trimming, and the encoded form is written
// to standard output as one line.
int RunEncodePassword(const HostOptions&, CommandSession& session) {
    session.out << EncodePassword(ReadPasswordFromStdin(session.in)) << u'\n';
    return kExitOk;
}

}  // namespace orb::host
