#pragma once

#include <QObject>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>

#include "testbed/fixture/testbed_process.h"
#include "window/main_window.h"

// The information page in the real web engine against the stand-in. The web
// engine starts once for the whole program and its profile is shared by every case.
class InfoPageTest : public QObject {
    Q_OBJECT

public slots:
    // The desktop's URL handler, captured.
    void openUrl(QUrl const& url) { m_opened << url; }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void aboutPageThenContractInTheirAreas();
    void languageChangeReachesTheNextLoad();
    void pageFollowsTheMovedWindow();
    void stalledPageStoppedAtItsBound();
    void socialButtonsOpenOnlyWebAddresses();
    void leavingThePageClosesThePopup();
    void loadEndingUnderTheSideMenuLeavesThePopupHidden();

private:
    void openInfoPage();
    bool sawRequest(std::string const& target);

    std::unique_ptr<korvi::testbed::TestbedProcess> m_testbed;
    std::unique_ptr<QTemporaryDir> m_data;
    std::unique_ptr<MainWindow> m_window;
    QList<QUrl> m_opened;
};
