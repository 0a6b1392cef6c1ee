#include "providers/help/help_viewer.h"

#include <mutex>

#include <QDialog>
#include <QFile>
#include <QPointer>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "automation/runtime_error.h"
#include "i18n/language.h"

using namespace Qt::Literals::StringLiterals;

// The pages are compiled into this static library; its resources need loading by hand.
static void initHelpResources() { Q_INIT_RESOURCE(help); }

namespace orb {

namespace {

// One help window per thread, reused for every topic.
QPointer<QDialog>& helpWindow() {
    thread_local QPointer<QDialog> window;
    return window;
}

}  // namespace

HelpViewer::~HelpViewer() = default;

QString HelpViewer::TopicPage(int32_t topic, const QString& languageCode) {
    static std::once_flag resourcesLoaded;
    std::call_once(resourcesLoaded, initHelpResources);
    QFile page(u":/help/%1.%2.html"_s.arg(topic).arg(languageCode));
    if (!page.exists()) {
        page.setFileName(u":/help/%1.chs.html"_s.arg(topic));
    }
    if (!page.open(QIODevice::ReadOnly)) {
        throw AutomationError(ErrorNumber::InvalidProcedureCall,
                              u"There is no help for topic %1"_s.arg(topic),
                              u"Q7CHMResTool.ClsCHMHelp"_s);
    }
    return QString::fromUtf8(page.readAll());
}

void HelpViewer::ShowHELP(int32_t topic, int16_t, const QString&, int16_t, int16_t, int16_t) {
    const QString html = TopicPage(topic, GetLangCode());
    QPointer<QDialog>& window = helpWindow();
    if (!window) {
        window = new QDialog;
        window->setObjectName(u"helpWindow"_s);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->resize(640, 520);
        auto* browser = new QTextBrowser(window);
        browser->setObjectName(u"helpText"_s);
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(browser);
    }
    auto* browser = window->findChild<QTextBrowser*>(u"helpText"_s);
    browser->setHtml(html);
    window->setWindowTitle(browser->documentTitle());
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace orb
