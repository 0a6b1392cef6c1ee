/*
 * Reads a Qt Linguist .ts catalogue into TsMessage records in file order, and builds the path of a
 * language's catalogue. One pass of QXmlStreamReader fills a working record from the child
 * elements and appends it when </message> closes.
 */
#include "ts_catalogue.h"

#include <stdexcept>

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>

using namespace Qt::Literals::StringLiterals;

namespace orb::test {

QList<TsMessage> ReadTsFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("cannot open " + path.toStdString());
    }
    QList<TsMessage> messages;
    QXmlStreamReader xml(&file);
    QString context;
    TsMessage message;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) {
            // The record is appended at its end tag, so it holds every child element read since
            // the message started.
            if (xml.isEndElement() && xml.name() == u"message"_s) {
                messages << message;
            }
            continue;
        }
        const auto name = xml.name();
        if (name == u"name"_s) {
            context = xml.readElementText();
        } else if (name == u"message"_s) {
            // A new message keeps only the context, taken from the last <name> element seen.
            message = TsMessage{context, {}, {}, {}, {}};
        } else if (name == u"source"_s) {
            message.source = xml.readElementText();
        } else if (name == u"comment"_s) {
            message.disambiguation = xml.readElementText();
        } else if (name == u"translation"_s) {
            message.type = xml.attributes().value(u"type"_s).toString();
            message.translation = xml.readElementText();
        }
    }
    // Reading stops at the first XML error, and the path and the reader's message are thrown
    // together.
    if (xml.hasError()) {
        throw std::runtime_error(path.toStdString() + ": " + xml.errorString().toStdString());
    }
    return messages;
}

// Gives Q7Base_<language>.ts inside ORB_TRANSLATIONS_DIR, a macro that must be defined at compile
// time.
QString CatalogueSource(const QString& language) {
    return QDir(QStringLiteral(ORB_TRANSLATIONS_DIR)).filePath(u"Q7Base_%1.ts"_s.arg(language));
}

}  // namespace orb::test
