#pragma once

#include <QObject>
#include <QTemporaryDir>
#include <memory>

namespace korvi::testbed {
class TestbedProcess;
}  // namespace korvi::testbed

class MainWindow;
class UserTable;

// The frameless popup, the floating-window placement and the consent dialog in
// the real web engine, against the stand-in's legal pages.
class ConsentTest : public QObject {
    Q_OBJECT

public:
    ConsentTest();
    ~ConsentTest() override;

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void popupCoverBlocksInputOnlyWhenAsked_data();
    void popupCoverBlocksInputOnlyWhenAsked();
    void placementFollowsTheConsentAreaWhileAPageIsOpen();
    void storedVersionChoosesTheDialogMode_data();
    void storedVersionChoosesTheDialogMode();
    void textsFitTheirWidgets_data();
    void textsFitTheirWidgets();
    void linksLoadTheirPagesFromTheWebHost();
    void continueStoresTheVersionAndResumesTheStartUp_data();
    void continueStoresTheVersionAndResumesTheStartUp();
    void turningDownTheUpdateOfferResumesTheStartUp();
    void closeEndsTheProgramAndStoresNothing();
    void untrustedHostIsNeverShown();

private:
    // A shown main window over a fresh data folder whose settings hold `storedConsent`,
    // the engine start held back and the stand-in offering the configuration.
    void openWindow(QString const& storedConsent, QString const& eulaVersion, QString const& newVersion = {});

    std::unique_ptr<korvi::testbed::TestbedProcess> m_testbed;
    std::unique_ptr<QTemporaryDir> m_data;
    std::unique_ptr<UserTable> m_store;
    std::unique_ptr<MainWindow> m_window;
};

// The child process of closeEndsTheProgramAndStoresNothing: reaches the dialog,
// prints a line and presses "Close". Returns only when the program did not end.
int runConsentCloseChild();
