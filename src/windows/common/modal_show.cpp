#include "windows/common/modal_show.h"

namespace orb {

namespace {

ModalShowHook& hook() {
    static ModalShowHook instance;
    return instance;
}

}  // namespace

void SetModalShowHook(ModalShowHook newHook) { hook() = std::move(newHook); }

void RunModal(QDialog* window) {
    window->setParent(nullptr, window->windowFlags());
    window->setWindowModality(Qt::ApplicationModal);
    if (hook()) {
        // A copy: the hook is called again for windows it opens, and may replace itself.
        const ModalShowHook current = hook();
        window->show();
        current(window);
        return;
    }
    window->exec();
}

}  // namespace orb
