#pragma once

#include <QObject>
#include <QString>
#include <memory>

#include "base/tests/test_folder.h"
#include "window/main_window.h"

namespace korvi::testbed {
class TestbedProcess;
}  // namespace korvi::testbed

// A browse and a streaming test started from each page's own start button, with
// the real engine on the window's loop against the stand-in.
class LiveTestsTest : public QObject {
    Q_OBJECT

public:
    // Without a network of its own (the reason given), the engine finds none and the tests are skipped.
    explicit LiveTestsTest(QString noNetwork);
    ~LiveTestsTest() override;

private slots:
    void initTestCase();
    void cleanupTestCase();
    void streamingTestPlaysTheClip();
    void browseTestShowsThePagesAndFillsTheCards();

private:
    QString m_noNetwork;
    std::unique_ptr<korvi::testbed::TestbedProcess> m_standIn;
    TestFolder m_folder;
    std::unique_ptr<MainWindow> m_window;
};
