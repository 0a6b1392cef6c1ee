/*
 * Keeps tools by name and bands by name. addBandTool creates one QAction per band for a tool and
 * records it in that band's hash, so actionsOf and setToolEnabled can reach every copy. A tool
 * must be added before any band holds it, and a pop-up band before a menu entry that drops it
 * down. band() and action() raise an error naming what is missing instead of returning null. Every
 * widget the bar creates has the window as its parent.
 */
#include "windows/common/command_bar.h"

#include <QAction>
#include <QCursor>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include "automation/runtime_error.h"

using namespace Qt::Literals::StringLiterals;

namespace orb {

namespace {

// Raises InvalidProcedureCall (error 5), with the unknown name as the details.
[[noreturn]] void unknown(const QString& what) {
    throw AutomationError(ErrorNumber::InvalidProcedureCall,
                          AutomationError::withDetails(ErrorNumber::InvalidProcedureCall, what));
}

}  // namespace

CommandBar::CommandBar(QWidget* window) : QObject(window), m_window(window) {}

void CommandBar::addTool(int id, const QString& name, const QString& caption, const QString& tip,
                         const QIcon& icon) {
    // A second tool with the same name replaces the first. Tools start enabled.
    m_tools.insert(name, Tool{id, caption, tip, icon, true});
}

void CommandBar::addBand(const QString& name, BandKind kind) {
    Band band;
    band.kind = kind;
    switch (kind) {
        case BandKind::Menu:
            // Parented to the window, so the window owns and deletes the bar widgets.
            m_menuBar = new QMenuBar(m_window);
            m_menuBar->setObjectName(name);
            break;
        case BandKind::Tool:
            m_toolBar = new QToolBar(m_window);
            m_toolBar->setObjectName(name);
            m_toolBar->setIconSize(QSize(16, 16));
            m_toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            m_toolBar->setMovable(false);
            break;
        case BandKind::Popup:
            band.menu = new QMenu(m_window);
            band.menu->setObjectName(name);
            break;
    }
    m_bands.insert(name, band);
}

void CommandBar::addBandTool(const QString& bandName, const QString& tool, const QString& caption,
                             const QString& tip, const QString& dropDown) {
    if (!m_tools.contains(tool)) {
        unknown(tool);
    }
    // bandName must already have been added with addBand.
    Band& band = m_bands[bandName];
    QAction* action = nullptr;
    switch (band.kind) {
        case BandKind::Menu: {
            // A known pop-up band named as dropDown becomes a submenu of the menu band. Otherwise
            // the entry is a plain action.
            QMenu* menu = popupBand(dropDown);
            action = menu ? m_menuBar->addMenu(menu) : m_menuBar->addAction(caption);
            break;
        }
        case BandKind::Tool:
            action = m_toolBar->addAction(m_tools.value(tool).icon, caption);
            break;
        case BandKind::Popup:
            action = band.menu->addAction(caption);
            break;
    }
    // The object name joins band and tool: band "menu" and tool "add" give "menu.add".
    action->setObjectName(bandName + u'.' + tool);
    action->setText(caption);
    action->setToolTip(tip);
    action->setStatusTip(tip);
    // A tool disabled before this band entry was made starts out disabled here as well.
    action->setEnabled(m_tools.value(tool).enabled);
    if (band.kind != BandKind::Menu || dropDown.isEmpty()) {
        // The tool name is captured by value, so the lambda keeps its own copy.
        connect(action, &QAction::triggered, this, [this, tool] { emit toolClicked(tool); });
    }
    band.actions.insert(tool, action);
}

const CommandBar::Band& CommandBar::band(const QString& name) const {
    const auto it = m_bands.constFind(name);
    if (it == m_bands.cend()) {
        unknown(name);
    }
    return *it;
}

QAction* CommandBar::action(const QString& bandName, const QString& tool) const {
    // A missing tool comes back as null and is raised as an error naming "band.tool".
    QAction* found = band(bandName).actions.value(tool);
    if (!found) {
        unknown(bandName + u'.' + tool);
    }
    return found;
}

void CommandBar::setToolCaption(const QString& tool, const QString& caption) {
    if (!m_tools.contains(tool)) {
        unknown(tool);
    }
    // Only the tool's own caption changes. The captions bands already show stay as they are.
    m_tools[tool].caption = caption;
}

QString CommandBar::bandCaption(const QString& bandName, const QString& tool) const {
    return action(bandName, tool)->text();
}

QString CommandBar::bandTip(const QString& bandName, const QString& tool) const {
    return action(bandName, tool)->toolTip();
}

void CommandBar::setBandCaption(const QString& bandName, const QString& tool,
                                const QString& caption) {
    QAction* target = action(bandName, tool);
    target->setText(caption);
    // For a drop-down entry, the pop-up's title follows the new caption.
    if (QMenu* menu = target->menu()) {
        menu->setTitle(caption);
    }
}

void CommandBar::setBandTip(const QString& bandName, const QString& tool, const QString& tip) {
    QAction* target = action(bandName, tool);
    target->setToolTip(tip);
    target->setStatusTip(tip);
}

void CommandBar::setToolEnabled(const QString& tool, bool enabled) {
    if (!m_tools.contains(tool)) {
        unknown(tool);
    }
    m_tools[tool].enabled = enabled;
    // Applies the state to every band's copy of the tool.
    for (QAction* shown : actionsOf(tool)) {
        shown->setEnabled(enabled);
    }
}

bool CommandBar::isToolEnabled(const QString& tool) const {
    if (!m_tools.contains(tool)) {
        unknown(tool);
    }
    return m_tools.value(tool).enabled;
}

QList<QAction*> CommandBar::actionsOf(const QString& tool) const {
    QList<QAction*> actions;
    // Follows hash order, which is not the bands' display order.
    for (const Band& band : m_bands) {
        if (QAction* shown = band.actions.value(tool)) {
            actions << shown;
        }
    }
    return actions;
}

QAction* CommandBar::bandAction(const QString& bandName, const QString& tool) const {
    return action(bandName, tool);
}

QMenu* CommandBar::popupBand(const QString& name) const {
    const auto it = m_bands.constFind(name);
    // An unknown name gives null rather than an error. showPopup then does nothing, and
    // addBandTool makes a plain entry.
    return it == m_bands.cend() ? nullptr : it->menu;
}

void CommandBar::showPopup(const QString& name) {
    if (QMenu* menu = popupBand(name)) {
        menu->popup(QCursor::pos());
    }
}

bool CommandBar::handleKey(int key, Qt::KeyboardModifiers modifiers) {
    // Only Alt combinations are handled, and only while a menu band exists and is visible.
    if (!(modifiers & Qt::AltModifier) || !m_menuBar || !m_menuBar->isVisible()) {
        return false;
    }
    for (QAction* entry : m_menuBar->actions()) {
        // The access key comes from the '&' in the caption. For "File(&F)", Qt::Key_F activates
        // the first enabled entry that matches.
        const QKeySequence mnemonic = QKeySequence::mnemonic(entry->text());
        if (!mnemonic.isEmpty() && mnemonic[0].key() == Qt::Key(key) && entry->isEnabled()) {
            m_menuBar->setActiveAction(entry);
            return true;
        }
    }
    return false;
}

}  // namespace orb
