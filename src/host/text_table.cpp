#include "host/text_table.h"

#include <algorithm>

namespace orb::host {

namespace {

bool isWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

// Whether TerminalSafe shows the code point as something else.
bool isShownAsEscape(char32_t c) {
    if (c < 0x80) {
        return c < 0x20 || c == 0x7F || c == u'\\';
    }
    if (c < 0xA0) {
        return true;
    }
    const QChar::Category category = QChar::category(c);
    return category == QChar::Other_Format || category == QChar::Other_NotAssigned ||
           category == QChar::Other_Surrogate || category == QChar::Separator_Line ||
           category == QChar::Separator_Paragraph;
}

// Calls f for each code point; an unpaired surrogate is passed as it is.
template <class F>
bool allCodePoints(QStringView text, F f) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(char16_t(c), text[i + 1].unicode());
            ++i;
        }
        if (!f(c)) {
            return false;
        }
    }
    return true;
}

}  // namespace

// What a terminal would act on instead of showing (escape sequences, line breaks, a bell) or
// what changes how the text around it reads (direction overrides, invisible characters) is
// shown as an escape; a backslash is doubled so that an escape cannot be faked.
QString TerminalSafe(const QString& text) {
    // Most texts hold nothing to escape: they are shown as they are, without a copy.
    if (allCodePoints(text, [](char32_t c) { return !isShownAsEscape(c); })) {
        return text;
    }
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
    int width = 0;
    allCodePoints(text, [&width](char32_t c) {
        width += isWide(c) ? 2 : 1;
        return true;
    });
    return width;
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
    m_line.reserve(kChunk + 1024);
}

void TableWriter::addRow(const QStringList& row) {
    QStringList cells;
    cells.reserve(row.size());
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
    m_out << QStringView(m_line);
    m_line.clear();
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
    for (qsizetype i = 0; i < cells.size(); ++i) {
        const QString& cell = cells.at(i);
        m_line.append(QStringView(cell).utf16(), std::size_t(cell.size()));
        if (i + 1 < cells.size()) {
            const int width = i < m_widths.size() ? m_widths.at(i) : 0;
            m_line.append(std::size_t(std::max(width - DisplayWidth(cell), 0)) + 2, u' ');
        }
    }
    m_line += u'\n';
    // Handed to the stream a chunk at a time: per line, its buffering costs more than the line.
    if (m_line.size() >= kChunk) {
        m_out << QStringView(m_line);
        m_line.clear();  // keeps its buffer
    }
}

}  // namespace orb::host
