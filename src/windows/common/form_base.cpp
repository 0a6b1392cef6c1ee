#include "windows/common/form_base.h"

#include <QCloseEvent>
#include <QKeyEvent>

#include "windows/common/modal_show.h"

namespace orb {

FormBase::FormBase(QWidget* parent) : QDialog(parent) {
    // Fixed single border without minimize or maximize buttons.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
}

FormBase::~FormBase() = default;

void FormBase::Load() {
    if (m_loaded || m_loading || m_closedWhileLoading) {
        return;
    }
    // Controls of an earlier load that are still waiting to go would be found by name.
    deleteUnloadedControls();
    m_loading = true;
    try {
        createControls();
        m_loaded = true;
        Form_Load();
        // A window that closed itself while loading (after reporting why) stays closed:
        // its opener's caption and show then do nothing.
        m_closedWhileLoading = !m_loaded;
    } catch (...) {
        // A window whose load failed is not loaded: its caller gets the error.
        m_loading = false;
        m_loaded = false;
        destroyControls();
        throw;
    }
    m_loading = false;
}

void FormBase::SetCaption(const QString& caption) {
    Load();
    if (m_loaded) {
        setWindowTitle(caption);
    }
}

void FormBase::ShowModal() {
    Load();
    if (m_loaded) {
        RunModal(this);
    }
}

void FormBase::Hide() { hide(); }

void FormBase::Unload() {
    if (!m_loaded) {
        return;
    }
    Form_Unload();
    m_loaded = false;
    hide();
    destroyControls();
}

void FormBase::closeEvent(QCloseEvent* event) {
    // The close box unloads the window.
    Unload();
    event->accept();
}

void FormBase::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void FormBase::destroyControls() {
    // Everything the load created goes: controls, their layout and helper objects. An unload
    // usually runs inside an event of one of these controls (a menu entry, a button), which
    // goes on using it after the handler returns: they are hidden and taken out now, and
    // deleted once that event is over, or when the next load begins.
    const auto children = findChildren<QObject*>(Qt::FindDirectChildrenOnly);
    for (QObject* child : children) {
        if (auto* widget = qobject_cast<QWidget*>(child)) {
            widget->hide();
        }
        child->deleteLater();
        m_unloadedControls.append(child);
    }
}

void FormBase::deleteUnloadedControls() {
    QList<QPointer<QObject>> unloaded;
    unloaded.swap(m_unloadedControls);
    for (const QPointer<QObject>& control : unloaded) {
        delete control.data();
    }
}

}  // namespace orb
