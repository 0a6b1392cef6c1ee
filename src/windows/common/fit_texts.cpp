/*
 * Moves input boxes to one left column after their labels, measuring every position in the form's
 * coordinates.
 */
#include "windows/common/fit_texts.h"

#include <algorithm>

#include <QWidget>

namespace orb {

namespace {

constexpr int kLabelGap = 6;

int leftInForm(const QWidget* form, const QWidget* widget) {
    return widget->mapTo(form, QPoint(0, 0)).x();
}

}  // namespace

void AlignAfterLabels(QWidget* form, std::initializer_list<std::pair<QWidget*, QWidget*>> fields) {
    int column = 0;
    for (const auto& [label, box] : fields) {
        const int labelEnd = leftInForm(form, label) + label->sizeHint().width();
        // The column is the largest of each box's current left edge and each label's end plus 6
        // px, so boxes never move left.
        column = std::max({column, leftInForm(form, box), labelEnd + kLabelGap});
    }
    for (const auto& [label, box] : fields) {
        const int shift = column - leftInForm(form, box);
        // For a label at 10 with width 80 and a box at 90, the column is 96: the box shifts 6 and
        // loses 6 of width, keeping its right edge.
        box->setGeometry(box->x() + shift, box->y(), box->width() - shift, box->height());
    }
}

}  // namespace orb
