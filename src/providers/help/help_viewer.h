#pragma once

#include <QString>

#include "component/help_contract.h"

namespace orb {

// Q7CHMResTool.ClsCHMHelp: shows a help topic in a window of its own, in the thread's
// language. The window stays open beside the application (it is not modal) until closed.
class HelpViewer : public HelpComponent {
public:
    ~HelpViewer() override;

    void ShowHELP(int32_t topic, int16_t command, const QString& file, int16_t left, int16_t top,
                  int16_t mode) override;

    // The page of a topic in a language ("chs", "en", "cht"); error 5 for an unknown topic.
    static QString TopicPage(int32_t topic, const QString& languageCode);
};

}  // namespace orb
