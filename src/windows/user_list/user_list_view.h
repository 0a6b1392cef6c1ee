#pragma once

#include <QTableView>

namespace orb {

// The user list's view: a table of rows, which, unlike a tree, lays out nothing per row, so a
// list of a million users takes what a list of a hundred does. Home and End go to the first
// and the last user, as in a list.
class UserListView : public QTableView {
    Q_OBJECT

public:
    explicit UserListView(QWidget* parent = nullptr);

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
};

}  // namespace orb
