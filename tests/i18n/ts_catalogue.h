#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

namespace orb::test {

// One message of a Qt Linguist catalogue (.ts) as written in the file.
struct TsMessage {
    QString context;
    QString source;
    QString disambiguation;  // <comment>
    QString translation;
    QString type;  // the translation's type attribute: empty when finished
};

// The messages of a .ts file in file order; raises std::runtime_error when it cannot be read.
QList<TsMessage> ReadTsFile(const QString& path);

// The .ts file of a language in the translations folder, e.g. Q7Base_en.ts.
QString CatalogueSource(const QString& language);

}  // namespace orb::test

// Test tables carry whole messages.
Q_DECLARE_METATYPE(orb::test::TsMessage)
