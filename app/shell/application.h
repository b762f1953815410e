#pragma once

#include <QApplication>

// Applies the window-wide rules to every event of the program.
class Application : public QApplication {
    Q_OBJECT

public:
    Application(int& argc, char** argv);

    // The registry's main window while it exists; the window-wide rules need it.
    void setMainWindow(QObject* mainWindow);
    bool notify(QObject* receiver, QEvent* event) override;

private:
    QObject* m_mainWindow = nullptr;
    int m_sequencePosition = 0;
};

// Registers KorviEventType; organisation name and version.
void registerEngineMetaTypes();
QString openGlInfoText();
