#include "providers/help/help_viewer.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "automation/runtime_error.h"
#include "i18n/language.h"
#include "sys/data_folder.h"

using namespace Qt::Literals::StringLiterals;

namespace orb {

HelpViewer::~HelpViewer() {
    // The help goes with the window that asked for it.
    delete m_window.data();
}

QString HelpViewer::TopicPage(int32_t topic, const QString& languageCode) {
    const QDir pages(ProductDataFolder() + u"/help"_s);
    QFile page(pages.filePath(u"%1.%2.html"_s.arg(topic).arg(languageCode)));
    if (!page.exists()) {
        page.setFileName(pages.filePath(u"%1.chs.html"_s.arg(topic)));
    }
    if (!page.open(QIODevice::ReadOnly)) {
        throw AutomationError(
            ErrorNumber::InvalidProcedureCall,
            AutomationError::withDetails(ErrorNumber::InvalidProcedureCall, QString::number(topic)),
            u"Q7CHMResTool.ClsCHMHelp"_s);
    }
    return QString::fromUtf8(page.readAll());
}

void HelpViewer::ShowHELP(int32_t topic, int16_t, const QString&, int16_t, int16_t, int16_t) {
    const QString html = TopicPage(topic, GetLangCode());
    if (!m_window) {
        // Owned by the window that asked (a modal window blocks every window but its own),
        // so the help can be read, scrolled and closed while that window is open.
        QWidget* owner = QApplication::activeModalWidget();
        if (!owner) {
            owner = QApplication::activeWindow();
        }
        m_window = new QDialog(owner, Qt::Window);
        m_window->setObjectName(u"helpWindow"_s);
        m_window->setWindowModality(Qt::NonModal);
        m_window->resize(640, 520);
        auto* browser = new QTextBrowser(m_window);
        browser->setObjectName(u"helpText"_s);
        auto* close = new QDialogButtonBox(QDialogButtonBox::Close, m_window);
        close->setObjectName(u"helpButtons"_s);
        QObject::connect(close, &QDialogButtonBox::rejected, m_window, &QDialog::close);
        auto* layout = new QVBoxLayout(m_window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(browser);
        layout->addWidget(close);
    }
    auto* browser = m_window->findChild<QTextBrowser*>(u"helpText"_s);
    browser->setHtml(html);
    // Its own title, so it is not taken for the window it helps with.
    m_window->setWindowTitle(browser->documentTitle() + u" - "_s + GetLangText(u"帮助"_s));
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

}  // namespace orb
