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

private:
    // Every row is as high as one line of text in the list's font, as in a list; set while
    // the list is empty, as setting it walks every row.
    void fitRowHeight();

protected:
    void changeEvent(QEvent* event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
};

}  // namespace orb
