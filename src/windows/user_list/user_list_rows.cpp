/*
 * Packs user rows for the list into a few containers. Each append writes the name and then the
 * description into one shared text, and records a Row holding their offset and lengths, a small
 * index into the distinct types and the flags. Lock ends go into a hash for locked users only. The
 * accessors slice views back out of the shared text, and item copies one row into a UserListItem.
 */
#include "windows/user_list/user_list_rows.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace orb {

namespace {

// Row keeps lengths as int32_t, so a longer text throws rather than being truncated.
int32_t lengthOf(QStringView text) {
    if (text.size() > std::numeric_limits<int32_t>::max()) {
        throw std::length_error("user list text too long");
    }
    return int32_t(text.size());
}

}  // namespace

uint16_t UserListRows::tagIndex(QStringView tag) {
    // Types are a handful of short codes; a look through the few seen is quicker than a hash.
    const auto found = std::find(m_tags.cbegin(), m_tags.cend(), tag);
    if (found != m_tags.cend()) {
        return uint16_t(found - m_tags.cbegin());
    }
    // Indices are uint16_t, so 65536 distinct types at most.
    if (m_tags.size() > std::numeric_limits<uint16_t>::max()) {
        throw std::length_error("too many user types");
    }
    m_tags.append(tag.toString());
    return uint16_t(m_tags.size() - 1);
}

void UserListRows::append(int32_t id, QStringView name, QStringView description, QStringView tag,
                          bool disabled, int64_t lockedUntil) {
    // start is the text's length before this row's texts, e.g. 8 after a first row "ann" +
    // "admin".
    Row row{m_text.size(), id,       lengthOf(name), lengthOf(description),
            tagIndex(tag), disabled, lockedUntil > 0};
    // A lock end of 0 or less counts as not locked, and no entry is stored for it.
    if (row.locked) {
        m_lockEnds.insert(id, lockedUntil);
    }
    m_text.append(name);
    m_text.append(description);
    m_rows.append(row);
}

void UserListRows::squeeze() {
    m_rows.squeeze();
    m_text.squeeze();
}

QStringView UserListRows::name(qsizetype row) const {
    const Row& at = m_rows.at(row);
    return QStringView(m_text).mid(at.start, at.nameLength);
}

QStringView UserListRows::description(qsizetype row) const {
    const Row& at = m_rows.at(row);
    // The description begins right where the name ends.
    return QStringView(m_text).mid(at.start + at.nameLength, at.descriptionLength);
}

std::optional<QDateTime> UserListRows::lockedUntil(qsizetype row) const {
    const Row& at = m_rows.at(row);
    if (!at.locked) {
        return std::nullopt;
    }
    return QDateTime::fromMSecsSinceEpoch(m_lockEnds.value(at.id), Qt::UTC);
}

UserListItem UserListRows::item(qsizetype row) const {
    return UserListItem{id(row), name(row).toString(), description(row).toString(), tag(row)};
}

}  // namespace orb
