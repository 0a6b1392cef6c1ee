/*
 * Checks that rows appended to orb::UserListRows come back with the same id, name, description and
 * tag after squeeze(), and that orb::UserListModel shows a row's name and description as its two
 * columns.
 */
#include <QTest>

#include "windows/user_list/user_list_model.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// One expected row, in the order UserListRows::append takes its arguments.
struct Given {
    int32_t id;
    QString name;
    QString description;
    QString tag;
};

}  // namespace

class TestUserListRows : public QObject {
    Q_OBJECT

private slots:
    // Packed texts must come back exactly, whatever their neighbours: empty fields next to
    // each other, texts outside the Basic Multilingual Plane, types seen again later.
    void everyRowReadsBackAsAppended() {
        // A null name, and null descriptions side by side, test empty fields packed next to each
        // other. Characters such as 𠀀 take two UTF-16 units each. A negative id and tags that come
        // back later cover the remaining cases.
        const QList<Given> given{
            {1, u"Administrator"_s, u"系统管理员"_s, u"s"_s},
            {2, u"alice"_s, QString(), u"u"_s},
            {3, QString(), QString(), u"u"_s},
            {4, u"𠀀bob"_s, u"会计 𠀁"_s, u"x"_s},
            {-7, u"carol "_s, u" 出纳"_s, u"s"_s},
        };
        orb::UserListRows rows;
        for (const Given& user : given) {
            rows.append(user.id, user.name, user.description, user.tag);
        }
        // Rows are read only after squeeze(), so the test also checks that compacting the storage
        // keeps every text.
        rows.squeeze();

        QCOMPARE(rows.size(), given.size());
        for (qsizetype row = 0; row < given.size(); ++row) {
            const orb::UserListItem item = rows.item(row);
            QCOMPARE(item.id, given[row].id);
            QCOMPARE(item.text, given[row].name);
            QCOMPARE(item.subItem, given[row].description);
            QCOMPARE(item.tag, given[row].tag);
            // The key is "U" followed by the decimal id, so id -7 gives "U-7".
            QCOMPARE(item.key(), u"U"_s + QString::number(given[row].id));
        }
    }

    void theModelShowsNameAndDescriptionInTwoColumns() {
        orb::UserListRows rows;
        rows.append(5, u"dave"_s, u"仓库"_s, u"u"_s);
        rows.append(6, u"erin"_s, QString(), u"u"_s);
        orb::UserListModel model;
        // The rows are moved into the model, so the local rows must not be used after this line.
        model.setRows(std::move(rows));

        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.columnCount(), 2);
        QCOMPARE(model.data(model.index(0, 0), Qt::DisplayRole).toString(), u"dave"_s);
        QCOMPARE(model.data(model.index(0, 1), Qt::DisplayRole).toString(), u"仓库"_s);
        // An empty description gives an empty tooltip string.
        QCOMPARE(model.data(model.index(1, 1), Qt::ToolTipRole).toString(), QString());
        // EditRole is not answered, so the variant is invalid.
        QVERIFY(!model.data(model.index(1, 0), Qt::EditRole).isValid());
    }
};

QTEST_MAIN(TestUserListRows)
#include "tst_user_list_rows.moc"
