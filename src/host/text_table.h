#pragma once

#include <string>

#include <QList>
#include <QStringList>
#include <QTextStream>

namespace orb::host {

// Prints rows as columns aligned for a terminal, where a CJK character takes two cells. Every
// cell is shown as TerminalSafe shows it.
void PrintTable(QTextStream& out, const QStringList& header, const QList<QStringList>& rows);

// Prints a table row by row as the rows arrive, in memory that does not grow with their
// number: the columns are as wide as the header and the first kSampleRows rows need; a later
// cell that is wider pushes the rest of its line out rather than widening its column.
class TableWriter {
public:
    static constexpr qsizetype kSampleRows = 1000;

    TableWriter(QTextStream& out, QStringList header);
    void addRow(const QStringList& row);
    // Prints what is still held; call once, after the last row.
    void finish();

private:
    void printLine(const QStringList& cells);
    void printSample();

    QTextStream& m_out;
    QList<QStringList> m_sample;  // the header, then rows until the widths are known
    QList<int> m_widths;
    static constexpr std::size_t kChunk = 1 << 16;
    std::u16string m_line;  // lines not yet handed to the stream
};

// The text with what a terminal would act on (control characters, escape sequences) or
// what hides how it reads (direction overrides, invisible format characters) written as
// escapes: \x1b, \n, \u{202e}; a backslash is doubled.
QString TerminalSafe(const QString& text);

// The number of terminal cells a text takes.
int DisplayWidth(const QString& text);

}  // namespace orb::host
