#include "windows/user_list/user_list_model.h"

#include <QGuiApplication>
#include <QPalette>
#include <QStringList>

#include "automation/variant.h"
#include "i18n/language.h"

using namespace Qt::Literals::StringLiterals;

namespace orb {

void UserListModel::setRows(UserListRows rows) {
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void UserListModel::setColumnTitle(int column, const QString& title) {
    m_titles[column] = title;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

int UserListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

int UserListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

QString UserListModel::standing(int row) const {
    QStringList said;
    if (m_rows.disabled(row)) {
        said << GetLangText(u"该用户已禁用，不能登录。"_s);
    }
    if (const auto until = m_rows.lockedUntil(row)) {
        said
            << GetLangText(
                   u"该用户因多次登录失败已被锁定，将于 %1 自动解锁；为其设置新密码，或在命令行执行 set-user --unlock，可立即解锁。"_s)
                   .arg(FormatGeneralDate(until->toLocalTime()));
    }
    return said.join(u'\n');
}

QVariant UserListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    // Made for the few rows on screen only.
    const int row = index.row();
    switch (role) {
        case Qt::DisplayRole:
            return index.column() == 0 ? m_rows.name(row).toString()
                                       : m_rows.description(row).toString();
        case Qt::ToolTipRole: {
            // The whole text, which a narrow column cuts, then why the user cannot log in.
            QString tip = data(index, Qt::DisplayRole).toString();
            if (const QString why = standing(row); !why.isEmpty()) {
                tip += u"\n"_s + why;
            }
            return tip;
        }
        case Qt::AccessibleDescriptionRole:
            return standing(row);
        case Qt::ForegroundRole:
            // A user who cannot log in now is shown greyed, as a control that cannot be used.
            if (m_rows.disabled(row) || m_rows.lockedUntil(row)) {
                return QGuiApplication::palette().brush(QPalette::Disabled, QPalette::Text);
            }
            return {};
        default:
            return {};
    }
}

QVariant UserListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 2) {
        return m_titles[section];
    }
    return {};
}

QModelIndexList UserListModel::match(const QModelIndex& start, int role, const QVariant& value,
                                     int hits, Qt::MatchFlags flags) const {
    const bool namePrefix = role == Qt::DisplayRole && start.isValid() && start.column() == 0 &&
                            (flags & Qt::MatchTypeMask) == Qt::MatchStartsWith &&
                            !(flags & Qt::MatchRecursive);
    if (!namePrefix) {
        return QAbstractTableModel::match(start, role, value, hits, flags);
    }
    const QString prefix = value.toString();
    const Qt::CaseSensitivity cs =
        flags & Qt::MatchCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const qsizetype rows = m_rows.size();
    const qsizetype from = start.row();
    const qsizetype span = flags & Qt::MatchWrap ? rows : rows - from;
    QModelIndexList found;
    for (qsizetype step = 0; step < span && (hits < 0 || found.size() < hits); ++step) {
        const qsizetype row = (from + step) % rows;
        if (m_rows.name(row).startsWith(prefix, cs)) {
            found << index(int(row), 0);
        }
    }
    return found;
}

}  // namespace orb
