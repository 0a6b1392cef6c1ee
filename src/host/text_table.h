#pragma once

#include <QList>
#include <QStringList>
#include <QTextStream>

namespace orb::host {

// Prints rows as columns aligned for a terminal, where a CJK character takes two cells. Every
// cell is shown as TerminalSafe shows it.
void PrintTable(QTextStream& out, const QStringList& header, const QList<QStringList>& rows);

// The text with what a terminal would act on (control characters, escape sequences) or
// what hides how it reads (direction overrides, invisible format characters) written as
// escapes: \x1b, \n, \u{202e}; a backslash is doubled.
QString TerminalSafe(const QString& text);

// The number of terminal cells a text takes.
int DisplayWidth(const QString& text);

}  // namespace orb::host
