#pragma once

#include <QApplication>
#include <QLoggingCategory>
#include <QPointer>

class MainWindow;

// Applies the window-wide rules to every event of the program: hover routing,
// closing the menu and panels when the pointer leaves the window, keeping the
// floating windows in place, the globe's repaints and the hidden key sequence.
class Application : public QApplication {
    Q_OBJECT

public:
    Application(int& argc, char** argv);

    // The registry's main window while it exists; the window-wide rules need it.
    // The hidden key sequence only needs its slot triggerCrashReport().
    void setMainWindow(QObject* mainWindow);
    bool notify(QObject* receiver, QEvent* event) override;

private:
    // Whether the event goes to its receiver at once, without the later rules.
    enum class Delivery { AfterRules, Now };

    Delivery applyWindowRules(QObject* receiver, QEvent* event);
    void keyReleased(QString const& text);
    Delivery pointerLeft(MainWindow& window);

    QPointer<QObject> m_mainWindow;
    // The same window as the rules' type, found once: the rules see every event of the program.
    QPointer<MainWindow> m_window;
    int m_sequencePosition = 0;
};

// Registers KorviEventType; organisation name and version.
void registerEngineMetaTypes();
// The OpenGL description's diagnostics, off unless QT_LOGGING_RULES turns
// "korvi.gui.opengl.debug" on; the line itself is the "korvi.gui" log's.
Q_DECLARE_LOGGING_CATEGORY(openGlLog)
QString openGlInfoText();
