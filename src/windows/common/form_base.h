#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>

namespace orb {

// A window with the lifecycle its callers rely on: it is loaded once, on first need
// (setting its caption, showing it, or touching a control through loadedControls()), which
// creates its controls and runs its load handler; errors raised while loading reach the
// code that caused the load. Hiding ends a modal showing and keeps the window and its
// values; unloading runs the unload handler and destroys the controls, while the window's
// plain public values stay readable until the last reference is dropped.
class FormBase : public QDialog {
    Q_OBJECT

public:
    explicit FormBase(QWidget* parent = nullptr);
    ~FormBase() override;

    bool isLoaded() const { return m_loaded; }
    // Loads the window if it is not loaded yet.
    void Load();
    // Sets the caption; loads the window first.
    void SetCaption(const QString& caption);
    // Shows the window modally without an owner, loading it first; returns when it is
    // hidden or unloaded.
    void ShowModal();
    // Ends a modal showing; the window keeps its values.
    void Hide();
    // Closes the window: unload handler, then its controls are destroyed.
    void Unload();

protected:
    // Builds the controls; called at every load.
    virtual void createControls() = 0;
    virtual void Form_Load() {}
    virtual void Form_Unload() {}

    void closeEvent(QCloseEvent* event) override;
    // Escape closes nothing: these windows have no cancel button.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void destroyControls();
    void deleteUnloadedControls();

    bool m_loaded = false;
    bool m_loading = false;
    bool m_closedWhileLoading = false;
    // Controls of the last unload that wait for the event that unloaded them to end.
    QList<QPointer<QObject>> m_unloadedControls;
};

}  // namespace orb
