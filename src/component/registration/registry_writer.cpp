#include "component/registration/registry_writer.h"

#include <algorithm>
#include <functional>
#include <optional>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>

#include "automation/class_registry.h"

using namespace Qt::Literals::StringLiterals;

namespace orb {

namespace {

// How long to wait for another writer of the file to finish.
constexpr int kLockWaitMilliseconds = 10000;

// One line of the file, kept as it was read, with what it means to QSettings.
struct Line {
    enum Kind { Other, Group, Value };
    QByteArray raw;
    Kind kind = Other;
    // Group: the group's key ("/" between keys). Value: the value's full key.
    QString key;
};

// QSettings' reading of a group or value name: "\" stands for "/", %XX and %UXXXX for a
// character.
QString unescapeName(QByteArrayView name) {
    QString result;
    const QString text = QString::fromUtf8(name);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch == u'\\') {
            result += u'/';
            continue;
        }
        if (ch == u'%') {
            const bool wide = i + 1 < text.size() && text.at(i + 1) == u'U';
            const qsizetype digits = wide ? 4 : 2;
            const qsizetype from = i + (wide ? 2 : 1);
            bool ok = false;
            const uint code = text.mid(from, digits).toUInt(&ok, 16);
            if (ok && text.mid(from, digits).size() == digits) {
                result += QChar(char16_t(code));
                i = from + digits - 1;
                continue;
            }
        }
        result += ch;
    }
    return result;
}

// A name as this file writes it: characters that would end or confuse the name escaped the
// way QSettings reads them back.
QByteArray escapeName(const QString& name) {
    QString result;
    for (const QChar ch : name) {
        const char16_t code = ch.unicode();
        if (code < 0x20 || code == u'%' || code == u'=' || code == u'[' || code == u']' ||
            code == u';' || code == u'#' || code == u'"' || code == u'/') {
            result += u'%' + QString::number(code, 16).rightJustified(2, u'0').toUpper();
        } else {
            result += ch;
        }
    }
    return result.toUtf8();
}

QByteArray escapeGroup(const QString& keyPath) {
    QStringList keys = keyPath.split(u'\\');
    while (!keys.isEmpty() && keys.last().isEmpty()) {
        keys.removeLast();
    }
    QList<QByteArray> escaped;
    for (const QString& key : keys) {
        escaped << escapeName(key);
    }
    return escaped.join('\\');
}

// A value as QSettings reads it back unchanged: quoted, with escapes, when it has what
// QSettings would otherwise read as a list, a comment, an escape or spaces to drop.
std::optional<QByteArray> escapeValue(QString value) {
    if (value.startsWith(u'@')) {
        value.prepend(u'@');  // QSettings reads a leading @ as a type mark
    }
    bool quote = value.startsWith(u' ') || value.endsWith(u' ') || value.startsWith(u'\t') ||
                 value.endsWith(u'\t');
    QString escaped;
    for (const QChar ch : std::as_const(value)) {
        switch (ch.unicode()) {
            case u'\\':
                escaped += u"\\\\"_s;
                quote = true;
                break;
            case u'"':
                escaped += u"\\\""_s;
                quote = true;
                break;
            case u'\n':
                escaped += u"\\n"_s;
                quote = true;
                break;
            case u'\r':
                escaped += u"\\r"_s;
                quote = true;
                break;
            case u'\t':
                escaped += u"\\t"_s;
                quote = true;
                break;
            case u',':
            case u';':
                escaped += ch;
                quote = true;
                break;
            default:
                if (ch.unicode() < 0x20) {
                    return std::nullopt;
                }
                escaped += ch;
        }
    }
    return (quote ? u'"' + escaped + u'"' : escaped).toUtf8();
}

QList<Line> parse(const QByteArray& content) {
    QList<QByteArray> raws = content.split('\n');
    if (!raws.isEmpty() && raws.last().isEmpty()) {
        raws.removeLast();  // the final line break
    }
    QList<Line> lines;
    QString group;
    for (const QByteArray& raw : std::as_const(raws)) {
        Line line{raw, Line::Other, {}};
        const QByteArray text = raw.trimmed();
        if (text.startsWith('[') && text.endsWith(']')) {
            group = unescapeName(QByteArrayView(text).sliced(1, text.size() - 2));
            if (group == u"General"_s) {
                group.clear();  // QSettings' group of values without a group
            }
            line.kind = Line::Group;
            line.key = group;
        } else if (!text.isEmpty() && !text.startsWith(';') && !text.startsWith('#') &&
                   text.contains('=')) {
            const QString name = unescapeName(text.left(text.indexOf('=')).trimmed());
            line.kind = Line::Value;
            line.key = group.isEmpty() ? name : group + u'/' + name;
        }
        lines.append(line);
    }
    return lines;
}

bool sameKey(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

QString groupKeyOf(const QString& keyPath) {
    const QString key = RegistrySettingsKey(keyPath, QString());
    return key.chopped(1);
}

bool isBlank(const Line& line) { return line.kind == Line::Other && line.raw.trimmed().isEmpty(); }

// The index after the group's last line that is not blank.
qsizetype endOfGroup(const QList<Line>& lines, qsizetype groupLine) {
    qsizetype next = groupLine + 1;
    while (next < lines.size() && lines.at(next).kind != Line::Group) {
        ++next;
    }
    while (next > groupLine + 1 && isBlank(lines.at(next - 1))) {
        --next;
    }
    return next;
}

void setValue(QList<Line>& lines, const RegistryEntry& entry, const QByteArray& value) {
    const QString wanted = RegistrySettingsKey(entry.keyPath, entry.valueName);
    std::optional<qsizetype> kept;
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        if (lines.at(i).kind != Line::Value || !sameKey(lines.at(i).key, wanted)) {
            continue;
        }
        if (kept) {
            lines.removeAt(*kept);
        }
        kept = i;
    }
    if (kept) {
        // The name keeps its spelling: in a group QSettings wrote, it carries part of the path.
        Line& line = lines[*kept];
        const qsizetype nameEnd = line.raw.indexOf('=');
        line.raw = line.raw.left(nameEnd).trimmed() + '=' + value;
        return;
    }
    const Line added{escapeName(entry.valueName) + '=' + value, Line::Value, wanted};
    const QString group = groupKeyOf(entry.keyPath);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines.at(i).kind == Line::Group && sameKey(lines.at(i).key, group)) {
            lines.insert(endOfGroup(lines, i), added);
            return;
        }
    }
    if (!lines.isEmpty()) {
        lines.append(Line{{}, Line::Other, {}});
    }
    lines.append(Line{'[' + escapeGroup(entry.keyPath) + ']', Line::Group, group});
    lines.append(added);
}

void removeValues(QList<Line>& lines, const QList<RegistryEntry>& entries) {
    QList<bool> drop(lines.size(), false);
    QList<qsizetype> groups;  // header lines of the groups whose values are removed
    qsizetype group = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const Line& line = lines.at(i);
        if (line.kind == Line::Group) {
            group = i;
        }
        if (line.kind != Line::Value) {
            continue;
        }
        for (const RegistryEntry& entry : entries) {
            if (sameKey(line.key, RegistrySettingsKey(entry.keyPath, entry.valueName))) {
                drop[i] = true;
                if (group >= 0 && !groups.contains(group)) {
                    groups.append(group);
                }
                break;
            }
        }
    }
    // A group left with nothing in it goes, header and all; the last one in the file also
    // takes the blank lines that set it apart from what comes before.
    std::sort(groups.begin(), groups.end());
    QList<qsizetype> emptied;
    for (const qsizetype header : std::as_const(groups)) {
        qsizetype next = header + 1;
        while (next < lines.size() && lines.at(next).kind != Line::Group) {
            ++next;
        }
        bool empty = true;
        for (qsizetype i = header + 1; i < next; ++i) {
            empty = empty && (drop.at(i) || isBlank(lines.at(i)));
        }
        if (empty) {
            for (qsizetype i = header; i < next; ++i) {
                drop[i] = true;
            }
            emptied.append(header);
        }
    }
    for (auto it = emptied.crbegin(); it != emptied.crend(); ++it) {
        bool groupFollows = false;
        for (qsizetype i = *it + 1; i < lines.size(); ++i) {
            groupFollows = groupFollows || (lines.at(i).kind == Line::Group && !drop.at(i));
        }
        for (qsizetype i = *it - 1; !groupFollows && i >= 0 && (drop.at(i) || isBlank(lines.at(i)));
             --i) {
            drop[i] = true;
        }
    }
    QList<Line> kept;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!drop.at(i)) {
            kept.append(lines.at(i));
        }
    }
    lines = kept;
}

// Reads the file, changes its lines and writes it back in one piece, under the lock file
// QSettings uses, so that no other writer interleaves.
bool editFile(const QString& file, const std::function<bool(QList<Line>&)>& change) {
    if (!QDir().mkpath(QFileInfo(file).absolutePath())) {
        return false;
    }
    QLockFile lock(file + u".lock"_s);
    if (!lock.tryLock(kLockWaitMilliseconds)) {
        return false;
    }
    QByteArray content;
    if (QFileInfo::exists(file)) {
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly)) {
            return false;
        }
        content = in.readAll();
    }
    QList<Line> lines = parse(content);
    if (!change(lines)) {
        return false;
    }
    QByteArray written;
    for (const Line& line : std::as_const(lines)) {
        written += line.raw + '\n';
    }
    QSaveFile out(file);
    return out.open(QIODevice::WriteOnly) && out.write(written) == written.size() && out.commit();
}

}  // namespace

bool WriteRegistryEntries(const QString& file, const QList<RegistryEntry>& entries) {
    return editFile(file, [&entries](QList<Line>& lines) {
        for (const RegistryEntry& entry : entries) {
            const auto value = escapeValue(entry.value);
            if (!value) {
                return false;
            }
            setValue(lines, entry, *value);
        }
        return true;
    });
}

bool RemoveRegistryEntries(const QString& file, const QList<RegistryEntry>& entries) {
    if (!QFileInfo::exists(file)) {
        return true;
    }
    return editFile(file, [&entries](QList<Line>& lines) {
        removeValues(lines, entries);
        return true;
    });
}

}  // namespace orb
