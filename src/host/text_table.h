#pragma once

#include <QList>
#include <QStringList>
#include <QTextStream>

namespace orb::host {

// Prints rows as columns aligned for a terminal, where a CJK character takes two cells.
void PrintTable(QTextStream& out, const QStringList& header, const QList<QStringList>& rows);

// The number of terminal cells a text takes.
int DisplayWidth(const QString& text);

}  // namespace orb::host
