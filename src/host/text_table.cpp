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

}  // namespace

// What a terminal would act on instead of showing (escape sequences, line breaks, a bell) or
// what changes how the text around it reads (direction overrides, invisible characters) is
// shown as an escape; a backslash is doubled so that an escape cannot be faked.
QString TerminalSafe(const QString& text) {
    QString shown;
    shown.reserve(text.size());
    for (const uint c : text.toUcs4()) {
        switch (c) {
            case u'\\':
                shown += QStringLiteral("\\\\");
                continue;
            case u'\n':
                shown += QStringLiteral("\\n");
                continue;
            case u'\r':
                shown += QStringLiteral("\\r");
                continue;
            case u'\t':
                shown += QStringLiteral("\\t");
                continue;
            default:
                break;
        }
        const QChar::Category category = QChar::category(char32_t(c));
        if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
            shown += QStringLiteral("\\x%1").arg(c, 2, 16, QLatin1Char('0'));
        } else if (category == QChar::Other_Format || category == QChar::Other_NotAssigned ||
                   category == QChar::Other_Surrogate || category == QChar::Separator_Line ||
                   category == QChar::Separator_Paragraph) {
            shown += QStringLiteral("\\u{%1}").arg(c, 4, 16, QLatin1Char('0'));
        } else {
            shown += QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1);
        }
    }
    return shown;
}

int DisplayWidth(const QString& text) {
    const QList<uint> codePoints = text.toUcs4();
    return int(
        std::accumulate(codePoints.cbegin(), codePoints.cend(), qsizetype(0),
                        [](qsizetype width, uint c) { return width + (isWide(c) ? 2 : 1); }));
}

void PrintTable(QTextStream& out, const QStringList& header, const QList<QStringList>& rows) {
    TableWriter table(out, header);
    for (const QStringList& row : rows) {
        table.addRow(row);
    }
    table.finish();
}

TableWriter::TableWriter(QTextStream& out, QStringList header) : m_out(out) {
    m_sample.append(std::move(header));
}

void TableWriter::addRow(const QStringList& row) {
    QStringList cells;
    std::transform(row.cbegin(), row.cend(), std::back_inserter(cells), TerminalSafe);
    if (!m_widths.isEmpty()) {
        printLine(cells);
        return;
    }
    m_sample.append(std::move(cells));
    if (m_sample.size() > kSampleRows) {
        printSample();
    }
}

void TableWriter::finish() {
    if (m_widths.isEmpty()) {
        printSample();
    }
    m_out.flush();
}

void TableWriter::printSample() {
    m_widths = QList<int>(m_sample.first().size(), 0);
    for (const QStringList& line : std::as_const(m_sample)) {
        for (qsizetype i = 0; i < line.size() && i < m_widths.size(); ++i) {
            m_widths[i] = std::max(m_widths[i], DisplayWidth(line.at(i)));
        }
    }
    for (const QStringList& line : std::as_const(m_sample)) {
        printLine(line);
    }
    m_sample.clear();
}

void TableWriter::printLine(const QStringList& cells) {
    QString text;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        text += cells.at(i);
        if (i + 1 < cells.size()) {
            const int width = i < m_widths.size() ? m_widths.at(i) : 0;
            text += QString(std::max(width - DisplayWidth(cells.at(i)), 0) + 2, u' ');
        }
    }
    m_out << text << u'\n';
}

}  // namespace orb::host
