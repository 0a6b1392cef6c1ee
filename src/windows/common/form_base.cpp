#include "windows/common/form_base.h"

#include <QCloseEvent>
#include <QLayout>

#include "windows/common/modal_show.h"

namespace orb {

FormBase::FormBase(QWidget* parent) : QDialog(parent) {
    // Fixed single border without minimize or maximize buttons.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
}

FormBase::~FormBase() = default;

void FormBase::Load() {
    if (m_loaded || m_loading) {
        return;
    }
    m_loading = true;
    try {
        createControls();
        m_loaded = true;
        Form_Load();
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
    setWindowTitle(caption);
}

void FormBase::ShowModal() {
    Load();
    RunModal(this);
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

void FormBase::destroyControls() {
    delete layout();
    const auto children = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    qDeleteAll(children);
}

}  // namespace orb
