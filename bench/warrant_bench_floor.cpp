// The floor for the permission dialog: a minimal Qt program that builds the same checkable
// tree (10,000 entries, four levels, parents found by key) and paints it once.
//   warrant_bench_floor [COUNT]
#include <QApplication>
#include <QHash>
#include <QTreeWidget>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10'000;
    QTreeWidget tree;
    tree.setHeaderHidden(true);
    tree.setUniformRowHeights(true);
    QHash<int, QTreeWidgetItem*> byId;
    for (int i = 1; i <= count; ++i) {
        const int parentId = i <= 10 ? 0 : (i + 9) / 10;
        QTreeWidgetItem* node =
            parentId == 0 ? new QTreeWidgetItem(&tree) : new QTreeWidgetItem(byId.value(parentId));
        node->setText(0, QStringLiteral("权限%1").arg(i));
        node->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        node->setCheckState(0, Qt::Checked);
        byId.insert(i, node);
    }
    struct Watcher : QObject {
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) {
                QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
            }
            return false;
        }
    } watcher;
    tree.viewport()->installEventFilter(&watcher);
    tree.show();
    return app.exec();
}
