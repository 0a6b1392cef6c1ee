#include "windows/user_list/user_list_model.h"

#include <algorithm>
#include <cstdlib>

#include <QGuiApplication>
#include <QPalette>
#include <QStringList>

#include "automation/runtime_error.h"
#include "automation/variant.h"
#include "component/component_state.h"
#include "component/user_rights.h"
#include "i18n/language.h"
#include "text/space_trim.h"

using namespace Qt::Literals::StringLiterals;

namespace orb {

namespace {

// Rows read in one request: a few screenfuls, so scrolling reads now and then.
constexpr int kPageRows = 200;
// Pages held at most: what was shown long ago is read again if it is shown again.
constexpr qsizetype kPagesKept = 64;

// A column the list shows when the service answers it (an older one may not): one that is
// missing from the first row is not asked for again.
class OptionalColumn {
public:
    explicit OptionalColumn(QString name) : m_name(std::move(name)) {}

    Variant read(const Recordset& row) {
        if (m_answered) {
            try {
                return row.fields(m_name);
            } catch (const AutomationError&) {
                m_answered = false;
            }
        }
        return int32_t(0);
    }

private:
    QString m_name;
    bool m_answered = true;
};

void appendUsers(UserListRows& rows, Recordset& users) {
    OptionalColumn forbidden(u"FForbidden"_s);
    OptionalColumn lockedUntil(u"FLockedUntil"_s);
    for (; !users.isEOF(); users.movenext()) {
        const int32_t id = CLng(users.fields(u"FUserID"_s));
        QString description = CStr(users.fields(u"FDescription"_s));
        if (id == kAdministratorId) {
            description = GetLangText(description);
        }
        rows.append(id, CStr(users.fields(u"FName"_s)), description, CStr(users.fields(u"FType"_s)),
                    CBool(forbidden.read(users)), int64_t(CDbl(lockedUntil.read(users))));
    }
}

// TrimSpaces(text) == other, without making a trimmed copy for the usual untrimmed name.
bool trimmedEquals(QStringView text, const QString& other) {
    if (!text.startsWith(u' ') && !text.endsWith(u' ')) {
        return text == other;
    }
    return TrimSpaces(text.toString()) == other;
}

}  // namespace

UserListModel::UserListModel(QObject* parent) : QAbstractTableModel(parent) {
    m_telling.setSingleShot(true);
    m_telling.setInterval(0);
    connect(&m_telling, &QTimer::timeout, this, [this] {
        if (const std::optional<ErrorParts> failure = std::exchange(m_untoldFailure, {})) {
            emit readFailed(*failure);
        }
        if (std::exchange(m_untoldChange, false)) {
            emit changedMeanwhile();
        }
    });
}

void UserListModel::reload() {
    // Read before anything is dropped: a list that cannot be read keeps showing what it did.
    const UserServicePtr users = GetUserService();
    bool windowed = true;
    int count = 0;
    UserListRows whole;
    try {
        int32_t after = 0;
        int32_t before = 0;
        count = users->CountUsers(after, before);
    } catch (const AutomationError& error) {
        if (error.number() != int(ErrorNumber::MemberNotSupported)) {
            throw;
        }
        // A service that reads the list only whole.
        windowed = false;
        int32_t everyone = 0;
        QString anyName;
        if (const RecordsetPtr all = users->GetUsers(everyone, anyName)) {
            appendUsers(whole, *all);
        }
        whole.squeeze();
        count = int(whole.size());
    }
    beginResetModel();
    m_pages.clear();
    m_found.clear();
    m_windowed = windowed;
    m_whole = std::move(whole);
    m_count = count;
    m_failed = false;
    m_changed = false;
    // What the list read before met is nothing to tell now.
    m_telling.stop();
    m_untoldFailure.reset();
    m_untoldChange = false;
    endResetModel();
}

void UserListModel::setRows(UserListRows rows) {
    beginResetModel();
    m_pages.clear();
    m_found.clear();
    m_windowed = false;
    m_whole = std::move(rows);
    m_count = int(m_whole.size());
    endResetModel();
}

QList<UserListModel::Anchor> UserListModel::anchors() const {
    QList<Anchor> known{{0, -1}, {0, m_count}};
    for (const Page& page : std::as_const(m_pages)) {
        if (page.rows.size() > 0) {
            known.append({page.rows.id(0), page.first});
            known.append(
                {page.rows.id(page.rows.size() - 1), page.first + int(page.rows.size()) - 1});
        }
    }
    return known;
}

void UserListModel::readRows(UserListRows& rows, int32_t fromID, bool backward, int skip,
                             int count) {
    if (count <= 0) {
        return;
    }
    int32_t skipped = skip;
    int32_t wanted = count;
    if (const RecordsetPtr users =
            GetUserService()->GetUserPage(fromID, backward, skipped, wanted)) {
        appendUsers(rows, *users);
    }
}

const UserListModel::Page* UserListModel::readPage(int index, bool raise) {
    const int first = index * kPageRows;
    const int last = std::min(first + kPageRows, m_count) - 1;
    const int wanted = last - first + 1;
    Page page;
    page.first = first;
    try {
        // A user found by counting, in the page: the rows before him are read back from him,
        // the rest from him on.
        const auto found = std::ranges::find_if(m_found, [&](const Anchor& anchor) {
            return anchor.row >= first && anchor.row <= last;
        });
        if (found != m_found.end()) {
            readRows(page.rows, found->id, true, 0, found->row - first);
            page.first = found->row - int(page.rows.size());
            readRows(page.rows, found->id - 1, false, 0, last - found->row + 1);
        } else {
            // From the known row nearest the page: the rows next to a page at hand cost
            // nothing to find, and no page is further than half the list from an end.
            Anchor from{0, -1};
            bool backward = false;
            int skip = first;
            for (const Anchor& anchor : anchors()) {
                if (anchor.row < first && first - anchor.row - 1 < skip) {
                    from = anchor;
                    backward = false;
                    skip = first - anchor.row - 1;
                } else if (anchor.row > last && anchor.row - last - 1 < skip) {
                    from = anchor;
                    backward = true;
                    skip = anchor.row - last - 1;
                }
            }
            readRows(page.rows, from.id, backward, skip, wanted);
            if (backward) {
                page.first = last - int(page.rows.size()) + 1;
            }
        }
        // Rows are where the count read with the list says only while the list has as many
        // users; the first page, read from the start, is where it is whatever the count.
        if (first > 0) {
            int32_t after = 0;
            int32_t before = 0;
            if (GetUserService()->CountUsers(after, before) != m_count) {
                noteChanged();
            }
        }
    } catch (const AutomationError& error) {
        if (raise) {
            throw;
        }
        noteFailure(ErrorPartsOf(error));
    } catch (const std::exception& error) {
        if (raise) {
            throw;
        }
        noteFailure(ErrorPartsOf(error));
    }
    if (page.rows.size() < wanted && !m_failed) {
        noteChanged();
    }
    page.used = ++m_uses;
    keepPagesFew();
    // A page that could not be read is kept empty: the rows stay empty until the list is
    // read again, rather than being asked for at every paint.
    return &*m_pages.emplace(index, std::move(page));
}

void UserListModel::keepPagesFew() {
    while (m_pages.size() >= kPagesKept) {
        const auto oldest =
            std::ranges::min_element(m_pages, {}, [](const Page& page) { return page.used; });
        m_pages.erase(oldest);
    }
}

const UserListModel::Page* UserListModel::pageOf(int row) {
    if (row < 0 || row >= m_count) {
        return nullptr;
    }
    const int index = row / kPageRows;
    if (const auto found = m_pages.find(index); found != m_pages.end()) {
        found->used = ++m_uses;
        return &*found;
    }
    return readPage(index);
}

void UserListModel::noteFailure(const ErrorParts& error) {
    if (!std::exchange(m_failed, true)) {
        m_untoldFailure = error;
        m_telling.start();
    }
}

void UserListModel::noteChanged() {
    if (!std::exchange(m_changed, true)) {
        m_untoldChange = true;
        m_telling.start();
    }
}

UserListItem UserListModel::item(int row) {
    if (row < 0 || row >= m_count) {
        throw AutomationError(ErrorNumber::IndexOutOfBounds);
    }
    if (!m_windowed) {
        return m_whole.item(row);
    }
    const Page* page = pageOf(row);
    if (row < page->first || row >= page->first + page->rows.size()) {
        // A page that could not be read is tried again, and a failure now is the caller's.
        const int index = row / kPageRows;
        m_pages.remove(index);
        page = readPage(index, true);
    }
    const int at = row - page->first;
    if (at < 0 || at >= page->rows.size()) {
        throw AutomationError(ErrorNumber::IndexOutOfBounds);
    }
    return page->rows.item(at);
}

std::optional<int> UserListModel::rowOfUser(int32_t userID) {
    if (!m_windowed) {
        for (qsizetype row = 0; row < m_whole.size(); ++row) {
            if (m_whole.id(row) == userID) {
                return int(row);
            }
        }
        return std::nullopt;
    }
    if (m_count == 0) {
        return std::nullopt;
    }
    const auto atHand = [&]() -> std::optional<int> {
        for (const Page& page : std::as_const(m_pages)) {
            for (qsizetype at = 0; at < page.rows.size(); ++at) {
                if (page.rows.id(at) == userID) {
                    return page.first + int(at);
                }
            }
        }
        return std::nullopt;
    };
    if (const auto row = atHand()) {
        return row;
    }
    // Counted from the row at hand whose id is nearest: the list's two ends at least.
    pageOf(0);
    pageOf(m_count - 1);
    if (const auto row = atHand()) {
        return row;
    }
    std::optional<Anchor> nearest;
    for (const Anchor& anchor : anchors()) {
        if (anchor.id != 0 && (!nearest || std::abs(int64_t(anchor.id) - userID) <
                                               std::abs(int64_t(nearest->id) - userID))) {
            nearest = anchor;
        }
    }
    if (!nearest) {
        return std::nullopt;
    }
    int32_t low = std::min(nearest->id, userID);
    int32_t high = std::max(nearest->id, userID);
    const int between = GetUserService()->CountUsers(low, high);
    const int row = nearest->id < userID ? nearest->row + between + 1 : nearest->row - between - 1;
    if (row < 0 || row >= m_count) {
        return std::nullopt;
    }
    // Where he is is known now: his rows are read from him, without counting again.
    m_found.append({userID, row});
    if (m_found.size() > kPagesKept) {
        m_found.removeFirst();
    }
    // Nobody has the id, or the list changed meanwhile: the row counted to is someone else's.
    if (item(row).id != userID) {
        m_found.removeLast();
        return std::nullopt;
    }
    return row;
}

std::optional<int> UserListModel::rowOfName(const QString& name) {
    if (!m_windowed) {
        for (qsizetype row = 0; row < m_whole.size(); ++row) {
            if (trimmedEquals(m_whole.name(row), name)) {
                return int(row);
            }
        }
        return std::nullopt;
    }
    int32_t anyone = 0;
    QString byName = name;
    const RecordsetPtr user = GetUserService()->GetUsers(anyone, byName);
    if (!user || user->isEOF()) {
        return std::nullopt;
    }
    return rowOfUser(CLng(user->fields(u"FUserID"_s)));
}

void UserListModel::setColumnTitle(int column, const QString& title) {
    m_titles[column] = title;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

int UserListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_count;
}

int UserListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

QString UserListModel::standing(const UserListRows& rows, qsizetype row) {
    QStringList said;
    if (rows.disabled(row)) {
        said << GetLangText(u"该用户已禁用，不能登录。"_s);
    }
    if (const auto until = rows.lockedUntil(row)) {
        said
            << GetLangText(
                   u"该用户因多次登录失败已被锁定，将于 %1 自动解锁；为其设置新密码，或在命令行执行 set-user --unlock，可立即解锁。"_s)
                   .arg(FormatGeneralDate(until->toLocalTime()));
    }
    return said.join(u'\n');
}

QVariant UserListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_count) {
        return {};
    }
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole &&
        role != Qt::AccessibleDescriptionRole && role != Qt::ForegroundRole) {
        return {};
    }
    // Made for the rows on screen only; a window of rows is read when the view reaches it.
    const UserListRows* rows = &m_whole;
    qsizetype row = index.row();
    if (m_windowed) {
        const Page* page = const_cast<UserListModel*>(this)->pageOf(index.row());
        row = index.row() - page->first;
        if (row < 0 || row >= page->rows.size()) {
            return {};
        }
        rows = &page->rows;
    }
    switch (role) {
        case Qt::DisplayRole:
            return index.column() == 0 ? rows->name(row).toString()
                                       : rows->description(row).toString();
        case Qt::ToolTipRole: {
            // The whole text, which a narrow column cuts, then why the user cannot log in.
            QString tip = index.column() == 0 ? rows->name(row).toString()
                                              : rows->description(row).toString();
            if (const QString why = standing(*rows, row); !why.isEmpty()) {
                tip += u"\n"_s + why;
            }
            return tip;
        }
        case Qt::AccessibleDescriptionRole:
            return standing(*rows, row);
        default:
            // A user who cannot log in now is shown greyed, as a control that cannot be used.
            if (rows->disabled(row) || rows->lockedUntil(row)) {
                return QGuiApplication::palette().brush(QPalette::Disabled, QPalette::Text);
            }
            return {};
    }
}

QVariant UserListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 2) {
        return m_titles[section];
    }
    return {};
}

QModelIndexList UserListModel::matchWholeList(const QModelIndex& start, const QString& prefix,
                                              int hits, Qt::MatchFlags flags) const {
    const Qt::CaseSensitivity cs =
        flags & Qt::MatchCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const qsizetype rows = m_whole.size();
    const qsizetype from = start.row();
    const qsizetype span = flags & Qt::MatchWrap ? rows : rows - from;
    QModelIndexList found;
    for (qsizetype step = 0; step < span && (hits < 0 || found.size() < hits); ++step) {
        const qsizetype row = (from + step) % rows;
        if (m_whole.name(row).startsWith(prefix, cs)) {
            found << index(int(row), 0);
        }
    }
    return found;
}

QModelIndexList UserListModel::match(const QModelIndex& start, int role, const QVariant& value,
                                     int hits, Qt::MatchFlags flags) const {
    const bool namePrefix = role == Qt::DisplayRole && start.isValid() &&
                            (flags & Qt::MatchTypeMask) == Qt::MatchStartsWith &&
                            !(flags & Qt::MatchRecursive);
    if (!namePrefix || (m_windowed && hits != 1)) {
        return QAbstractTableModel::match(start, role, value, hits, flags);
    }
    if (!m_windowed) {
        return matchWholeList(start, value.toString(), hits, flags);
    }
    // The store finds the name by its key's index, from the start row on and round.
    auto* self = const_cast<UserListModel*>(this);
    try {
        QString typed = value.toString();
        int32_t from = self->item(start.row()).id;
        const int32_t found = GetUserService()->FindUserByName(typed, from);
        if (found == 0) {
            return {};
        }
        const std::optional<int> row = self->rowOfUser(found);
        if (!row || (!(flags & Qt::MatchWrap) && *row < start.row())) {
            return {};
        }
        return {index(*row, 0)};
    } catch (const AutomationError& error) {
        self->noteFailure(ErrorPartsOf(error));
    } catch (const std::exception& error) {
        self->noteFailure(ErrorPartsOf(error));
    }
    return {};
}

}  // namespace orb
