#pragma once

#include <QHash>
#include <QIcon>
#include <QList>
#include <QObject>
#include <QString>

class QAction;
class QMenu;
class QMenuBar;
class QToolBar;
class QWidget;

namespace orb {

// A command bar of named tools shown in several bands: a menu band, a tool band with
// 16 x 16 icons, and pop-up bands. A tool name stands for one command everywhere: clicking
// it in any band emits toolClicked(name), and enabling or disabling it applies in every
// band at once. Each band shows its own caption and tip for a tool.
class CommandBar : public QObject {
    Q_OBJECT

public:
    enum class BandKind { Menu, Tool, Popup };

    explicit CommandBar(QWidget* window);

    // The bar's tools, by name, with their own caption and tip.
    void addTool(int id, const QString& name, const QString& caption, const QString& tip,
                 const QIcon& icon = {});
    // Bands in display order; a tool band shows its tools' icons.
    void addBand(const QString& name, BandKind kind);
    // Adds a tool to a band with the caption and tip the band shows for it. In a menu band
    // the tool opens the pop-up band `dropDown`.
    void addBandTool(const QString& band, const QString& tool, const QString& caption,
                     const QString& tip, const QString& dropDown = {});

    // The tool's own caption and tip. Raise error 5 for an unknown tool.
    void setToolCaption(const QString& tool, const QString& caption);
    // The caption and tip a band shows. Raise error 5 for an unknown band or tool.
    QString bandCaption(const QString& band, const QString& tool) const;
    QString bandTip(const QString& band, const QString& tool) const;
    void setBandCaption(const QString& band, const QString& tool, const QString& caption);
    void setBandTip(const QString& band, const QString& tool, const QString& tip);

    void setToolEnabled(const QString& tool, bool enabled);
    bool isToolEnabled(const QString& tool) const;

    // Every action that shows the tool, one per band that holds it.
    QList<QAction*> actionsOf(const QString& tool) const;
    QAction* bandAction(const QString& band, const QString& tool) const;

    QMenuBar* menuBand() const { return m_menuBar; }
    QToolBar* toolBand() const { return m_toolBar; }
    QMenu* popupBand(const QString& name) const;

    // Shows a pop-up band as a context menu at the pointer.
    void showPopup(const QString& name);
    // Lets the bar fire a shortcut: Alt and an access key opens the menu band's entry.
    // Answers whether the bar used the key.
    bool handleKey(int key, Qt::KeyboardModifiers modifiers);

signals:
    void toolClicked(const QString& tool);

private:
    struct Tool {
        int id = 0;
        QString caption;
        QString tip;
        QIcon icon;
        bool enabled = true;
    };
    struct Band {
        BandKind kind = BandKind::Tool;
        QHash<QString, QAction*> actions;
        QMenu* menu = nullptr;  // pop-up bands
    };

    const Band& band(const QString& name) const;
    QAction* action(const QString& band, const QString& tool) const;

    QWidget* m_window;
    QMenuBar* m_menuBar = nullptr;
    QToolBar* m_toolBar = nullptr;
    QHash<QString, Tool> m_tools;
    QHash<QString, Band> m_bands;
};

}  // namespace orb
