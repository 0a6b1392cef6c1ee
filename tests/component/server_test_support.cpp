/*
 * Support for component tests: the component library's path, a file-identity check, a registry
 * that redirects ORB_SETTINGS_DIR to a temporary folder, and a small 64-bit ELF reader.
 * readSections loads a whole file and its section headers using bounds-checked reads.
 * ExportedSymbols and NotesInSection then walk those headers to list defined global or weak
 * dynamic symbols, and the notes of a named note section. A file that cannot be opened, is not
 * 64-bit ELF, or has headers beyond its end gives an empty list.
 */
#include "component/server_test_support.h"

#include <cstring>
#include <elf.h>

#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include "automation/class_registry.h"

using namespace Qt::Literals::StringLiterals;

namespace orb::test {

namespace {

template <class T>
std::optional<T> readAt(const QByteArray& data, quint64 offset) {
    // The size check subtracts instead of adding, so a huge offset cannot wrap around. For
    // example, with 100 bytes, offset 96 and an 8-byte T, only 4 bytes remain, so the answer is
    // nullopt.
    if (offset > quint64(data.size()) || quint64(data.size()) - offset < sizeof(T)) {
        return std::nullopt;
    }
    T value;
    // memcpy because the offset need not be aligned for T.
    std::memcpy(&value, data.constData() + offset, sizeof(T));
    return value;
}

QByteArray stringAt(const QByteArray& data, quint64 offset) {
    if (offset >= quint64(data.size())) {
        return {};
    }
    // Copies up to the first NUL. A QByteArray's data is always NUL-terminated, so a string
    // running to the end still stops there.
    return QByteArray(data.constData() + offset);
}

// A 64-bit ELF file's bytes and its section headers in file order.
struct ElfSections {
    QByteArray data;
    QList<Elf64_Shdr> sections;
    // Index of the section whose string table holds the section names.
    qsizetype namesIndex = 0;

    QByteArray nameOf(const Elf64_Shdr& section) const {
        // sh_name is an offset into that names table.
        return stringAt(data, sections.at(namesIndex).sh_offset + section.sh_name);
    }
};

std::optional<ElfSections> readSections(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    ElfSections elf{file.readAll(), {}, 0};
    const auto header = readAt<Elf64_Ehdr>(elf.data, 0);
    if (!header || std::memcmp(header->e_ident, ELFMAG, SELFMAG) != 0 ||
        header->e_ident[EI_CLASS] != ELFCLASS64) {
        return std::nullopt;
    }
    for (quint64 i = 0; i < header->e_shnum; ++i) {
        // e_shentsize is the stride between headers. Any header that does not lie fully inside the
        // file fails the whole read.
        const auto section =
            readAt<Elf64_Shdr>(elf.data, header->e_shoff + i * header->e_shentsize);
        if (!section) {
            return std::nullopt;
        }
        elf.sections.append(*section);
    }
    // The names index must point at a header that was read, so a file with no sections is refused
    // here.
    if (header->e_shstrndx >= elf.sections.size()) {
        return std::nullopt;
    }
    elf.namesIndex = header->e_shstrndx;
    return elf;
}

// Rounds up to a multiple of 4, the alignment of note fields: 5 gives 8, 4 stays 4 and 0 stays 0.
quint64 padded(quint64 size) { return (size + 3) / 4 * 4; }

}  // namespace

QString ComponentLibraryPath() { return QStringLiteral(ORB_USERMGR_LIBRARY); }

bool SameFile(const QString& a, const QString& b) {
    const QString first = QFileInfo(a).canonicalFilePath();
    // canonicalFilePath is empty for a missing file, so two missing paths are never the same file.
    return !first.isEmpty() && first == QFileInfo(b).canonicalFilePath();
}

TemporaryRegistry::TemporaryRegistry() {
    // The previous value is kept only if the variable was set, so the destructor can either
    // restore it or unset the variable.
    if (qEnvironmentVariableIsSet("ORB_SETTINGS_DIR")) {
        m_previous = qgetenv("ORB_SETTINGS_DIR");
    }
    qputenv("ORB_SETTINGS_DIR", QFile::encodeName(m_folder.path()));
}

TemporaryRegistry::~TemporaryRegistry() {
    if (m_previous) {
        qputenv("ORB_SETTINGS_DIR", *m_previous);
    } else {
        qunsetenv("ORB_SETTINGS_DIR");
    }
}

QString TemporaryRegistry::file() const { return m_folder.filePath(u"registry.conf"_s); }

QHash<QString, QString> TemporaryRegistry::values() const {
    const QSettings settings(file(), QSettings::IniFormat);
    QHash<QString, QString> values;
    for (const QString& key : settings.allKeys()) {
        values.insert(key, settings.value(key).toString());
    }
    return values;
}

std::optional<QString> TemporaryRegistry::value(const QString& keyPath,
                                                const QString& valueName) const {
    // Keys are compared case-insensitively, matching the lookup, which ignores case in
    // registrations.
    const QString wanted = RegistrySettingsKey(keyPath, valueName);
    const QHash<QString, QString> all = values();
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        if (it.key().compare(wanted, Qt::CaseInsensitive) == 0) {
            return it.value();
        }
    }
    return std::nullopt;
}

void TemporaryRegistry::setValue(const QString& keyPath, const QString& valueName,
                                 const QString& value) {
    QSettings settings(file(), QSettings::IniFormat);
    // QSettings writes the change back to the file when this object is destroyed at the end of the
    // call.
    settings.setValue(RegistrySettingsKey(keyPath, valueName), value);
}

QStringList ExportedSymbols(const QString& library) {
    const auto elf = readSections(library);
    if (!elf) {
        return {};
    }
    QStringList symbols;
    for (const Elf64_Shdr& table : elf->sections) {
        // Only dynamic symbol tables are read. A zero entry size would never advance the loop, and
        // sh_link must name a section read from the file, because it holds the symbol names.
        if (table.sh_type != SHT_DYNSYM || table.sh_entsize == 0 ||
            table.sh_link >= elf->sections.size()) {
            continue;
        }
        const Elf64_Shdr& strings = elf->sections.at(table.sh_link);
        // Only whole entries that fit inside the section are read.
        for (quint64 at = table.sh_offset; at + table.sh_entsize <= table.sh_offset + table.sh_size;
             at += table.sh_entsize) {
            const auto symbol = readAt<Elf64_Sym>(elf->data, at);
            const int binding = symbol ? ELF64_ST_BIND(symbol->st_info) : STB_LOCAL;
            // Undefined symbols are imports, so only defined global or weak symbols count as
            // exported.
            if (symbol && symbol->st_shndx != SHN_UNDEF &&
                (binding == STB_GLOBAL || binding == STB_WEAK)) {
                symbols << QString::fromLatin1(
                    stringAt(elf->data, strings.sh_offset + symbol->st_name));
            }
        }
    }
    return symbols;
}

QList<ElfNote> NotesInSection(const QString& file, const QByteArray& sectionName) {
    const auto elf = readSections(file);
    if (!elf) {
        return {};
    }
    QList<ElfNote> notes;
    for (const Elf64_Shdr& section : elf->sections) {
        if (section.sh_type != SHT_NOTE || elf->nameOf(section) != sectionName) {
            continue;
        }
        quint64 at = section.sh_offset;
        const quint64 end = section.sh_offset + section.sh_size;
        while (at < end) {
            const auto header = readAt<Elf64_Nhdr>(elf->data, at);
            if (!header) {
                break;
            }
            at += sizeof(Elf64_Nhdr);
            ElfNote note;
            // mid stops at the end of the data. The stored name ends with NUL, which is chopped
            // off.
            note.name = elf->data.mid(qsizetype(at), header->n_namesz);
            if (note.name.endsWith('\0')) {
                note.name.chop(1);
            }
            // The name and the description are each padded to 4 bytes before the next field
            // starts.
            at += padded(header->n_namesz);
            note.type = header->n_type;
            note.description = elf->data.mid(qsizetype(at), header->n_descsz);
            at += padded(header->n_descsz);
            notes.append(note);
        }
    }
    return notes;
}

}  // namespace orb::test
