#include "automation/file_trust.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace orb {

namespace {

std::optional<QString> untrusted(const QString& path, bool isFolder) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) {
        return std::nullopt;  // a missing file is reported by whoever opens it
    }
    if (status.st_uid != 0 && status.st_uid != ::geteuid()) {
        return u"%1 belongs to another user (uid %2)"_s.arg(path).arg(status.st_uid);
    }
    // A folder anybody may write into is safe only when its sticky bit keeps others' hands
    // off what is not theirs (as in /tmp).
    const bool othersWrite = (status.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    if (othersWrite && !(isFolder && (status.st_mode & S_ISVTX) != 0)) {
        return u"%1 can be changed by other users (mode %2)"_s.arg(path).arg(
            status.st_mode & 07777, 4, 8, QLatin1Char('0'));
    }
    return std::nullopt;
}

}  // namespace

std::optional<QString> UntrustedFileReason(const QString& path) {
    if (auto reason = untrusted(path, false)) {
        return reason;
    }
    return untrusted(QFileInfo(path).absolutePath(), true);
}

}  // namespace orb
