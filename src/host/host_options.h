#pragma once

#include <optional>

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace orb::host {

// The command line of orb-usermgr, read by the rules of the command table:
//   orb-usermgr [--store PATH] [--user ID] [--lang chs|en|cht] [COMMAND [ARGS...]]
struct HostOptions {
    QString store;  // empty: the embedded default store
    int32_t userID = 1;
    bool userGiven = false;  // --user was given
    QString server;          // HOST:PORT[,HOST:PORT...] or unix:PATH: the services through it
    QString serverCA;        // the CA that signed the server's certificate
    int serverTimeout = 30;  // seconds a call to the server may take
    QString language;        // empty: the installation's language
    QString command;         // empty: open the user management window
    QStringList arguments;   // the command's positional arguments
    bool json = false;
    std::optional<QString> description;
    std::optional<QString> login;  // password, token or smartkey
    std::optional<bool> disabled;  // --disabled / --enabled
    bool passwordFromStdin = false;
    bool emptyPassword = false;  // add-user: the empty password, said explicitly
    bool unlock = false;         // set-user: clear the failed password checks
    std::optional<int32_t> objectID;
    std::optional<int32_t> targetID;      // --id: the command's user given by id, not by name
    QString screenshot;                   // render the window to this PNG instead of showing it
    QString dialog;                       // with --screenshot: add or properties
    QString select;                       // with --screenshot: the user to select
    QStringList allow;                    // grant: entries to give, by id or name
    QStringList deny;                     // grant: entries to take
    std::optional<int32_t> mask;          // grant: the whole mask
    std::optional<int32_t> ledger;        // grant: the ledger (FAcctID), 0 when not given
    QString copyTarget;                   // copy-store: the empty store to copy into
    std::optional<QString> target;        // audit: the records of this user
    std::optional<int32_t> targetUserID;  // audit: the records of the user with this id
    std::optional<QString> operatorName;  // audit: the records of this operator's changes
    std::optional<QDateTime> since;       // audit: records from this moment on
    std::optional<QDateTime> until;       // audit: records up to this moment
    bool help = false;                    // print the help (of the command, when one is given)
    bool version = false;
};

// Parses the arguments (without the program name). On a usage error answers nothing and
// sets error to one line saying what is wrong.
std::optional<HostOptions> ParseHostOptions(const QStringList& arguments, QString* error);

// The help of the whole program, and of one command.
QString UsageText();
QString CommandHelpText(const QString& command);
// What the help and the manual page say of naming users and giving passwords.
QString UsageNotes();

}  // namespace orb::host
