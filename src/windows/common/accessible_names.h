#pragma once

#include <QString>

class QWidget;

namespace orb {

// A label's text as the name of the field it labels: without its access-key marks and the
// colon that ends it ("用户名称：" names the field "用户名称").
QString FieldNameOfLabel(const QString& labelText);

// Gives each field that a label of the window is the buddy of that label's text, as shown
// now, as its accessible name. Called once the window's texts are applied: a combo box
// would otherwise be announced by its current entry, not by what it is for.
void NameFieldsByTheirLabels(QWidget* window);

}  // namespace orb
