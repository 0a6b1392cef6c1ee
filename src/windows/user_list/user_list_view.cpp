#include "windows/user_list/user_list_view.h"

#include <QHeaderView>

namespace orb {

UserListView::UserListView(QWidget* parent) : QTableView(parent) {
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    // Tab leaves the list, as it leaves any other control.
    setTabKeyNavigation(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
}

QModelIndex UserListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
    if (model() && (cursorAction == MoveHome || cursorAction == MoveEnd)) {
        const int rows = model()->rowCount(rootIndex());
        if (rows == 0) {
            return {};
        }
        return model()->index(cursorAction == MoveHome ? 0 : rows - 1, 0, rootIndex());
    }
    return QTableView::moveCursor(cursorAction, modifiers);
}

}  // namespace orb
