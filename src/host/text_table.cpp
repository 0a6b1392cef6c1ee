#include "host/text_table.h"

#include <algorithm>
#include <numeric>

namespace orb::host {

namespace {

bool isWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

// Line breaks inside a value would break the table: show them as the escapes people know.
QString oneLine(QString text) {
    return text.replace(QStringLiteral("\r"), QStringLiteral("\\r"))
        .replace(QStringLiteral("\n"), QStringLiteral("\\n"));
}

}  // namespace

int DisplayWidth(const QString& text) {
    const QList<uint> codePoints = text.toUcs4();
    return int(
        std::accumulate(codePoints.cbegin(), codePoints.cend(), qsizetype(0),
                        [](qsizetype width, uint c) { return width + (isWide(c) ? 2 : 1); }));
}

void PrintTable(QTextStream& out, const QStringList& header, const QList<QStringList>& rows) {
    QList<QStringList> lines{header};
    for (const QStringList& row : rows) {
        QStringList cells;
        std::transform(row.cbegin(), row.cend(), std::back_inserter(cells), oneLine);
        lines << cells;
    }
    QList<int> widths(header.size(), 0);
    for (const QStringList& line : lines) {
        for (qsizetype i = 0; i < line.size() && i < widths.size(); ++i) {
            widths[i] = std::max(widths[i], DisplayWidth(line.at(i)));
        }
    }
    for (const QStringList& line : lines) {
        QString text;
        for (qsizetype i = 0; i < line.size(); ++i) {
            text += line.at(i);
            if (i + 1 < line.size()) {
                text += QString(widths[i] - DisplayWidth(line.at(i)) + 2, u' ');
            }
        }
        out << text << u'\n';
    }
}

}  // namespace orb::host
