#pragma once

#include <QPointer>
#include <QString>

class QDialog;

#include "component/help_contract.h"

namespace orb {

// Q7CHMResTool.ClsCHMHelp: shows a help topic in a window of its own, in the thread's
// language. The window belongs to the window that asked for help: it stays open beside it
// (it is not modal) until closed, and goes when this component is released.
class HelpViewer : public HelpComponent {
public:
    ~HelpViewer() override;

    void ShowHELP(int32_t topic, int16_t command, const QString& file, int16_t left, int16_t top,
                  int16_t mode) override;

    // The page of a topic in a language ("chs", "en", "cht"); error 5 for an unknown topic.
    static QString TopicPage(int32_t topic, const QString& languageCode);

private:
    QPointer<QDialog> m_window;
};

}  // namespace orb
