// Writes orb-usermgr's manual page or bash completion from the command table, at build time:
//   orb-usermgr-docs man|bash-completion VERSION FILE

#include <QFile>
#include <QTextStream>

#include "host/command_docs.h"

// Takes exactly three arguments: the kind, the version given to the manual page, and the output
// file. A wrong count or an unknown kind exits 2, and a failed open, write or flush exits 1.
int main(int argc, char* argv[]) {
    if (argc != 4) {
        QTextStream(stderr) << "usage: orb-usermgr-docs man|bash-completion VERSION FILE\n";
        return 2;
    }
    const QByteArray kind = argv[1];
    const QString version = QString::fromLocal8Bit(argv[2]);
    QString text;
    if (kind == "man") {
        text = orb::host::ManualPage(version);
    } else if (kind == "bash-completion") {
        text = orb::host::BashCompletion();
    } else {
        QTextStream(stderr) << "orb-usermgr-docs: unknown kind " << argv[1] << '\n';
        return 2;
    }
    // The file name is decoded from the local 8-bit form; the text is written as UTF-8, replacing
    // whatever the file held.
    QFile file(QFile::decodeName(argv[3]));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toUtf8()) < 0 ||
        !file.flush()) {
        QTextStream(stderr) << "orb-usermgr-docs: cannot write " << argv[3] << '\n';
        return 1;
    }
    return 0;
}
