// The floor for opening a window: a Qt dialog with one label, from start to its first
// painted frame. window_bench_trivial
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Quits the application once the watched widget has painted.
class FirstPaint : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QDialog dialog;
    auto* label = new QLabel(QStringLiteral("Hello"), &dialog);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(label);
    FirstPaint watcher;
    label->installEventFilter(&watcher);
    dialog.show();
    return app.exec();
}
