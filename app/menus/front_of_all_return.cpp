// Where the overlay leads when a notice closes: back into the start-up, to the
// page the notice covered, or out of the program.
#include "controller/account_client.h"
#include "controller/application_controller.h"
#include "menus/end_program.h"
#include "menus/front_of_all.h"
#include "menus/root_menus.h"
#include "shell/main_window.h"
#include "web_service/models/service_messages.h"

// Where closing a notice leads: the start-up goes on after a turned-down update
// offer; otherwise the page the notice covered is built afresh, so a test page
// that a failed or cancelled test left running comes back with its start button.
void FrontOfAll::returnToPreviousPage() {
    if (!m_mainWindow)
        return;
    ApplicationController* const owner = controller();
    if (owner && resumeStartUpAfterOffer(*owner))
        return;
    int const current = m_mainWindow->currentPage();
    int const previous = m_mainWindow->previousPage();
    if (current == MainWindow::NoPage && previous == MainWindow::NoPage) {
        // Nothing was ever shown and no test was asked for: there is nothing to go back to.
        if (!owner || owner->testKind == ApplicationController::None)
            endProgramAtOnce();
        m_mainWindow->showPage(MainWindow::StartPage);
        return;
    }
    if (current == MainWindow::NoPage && previous == MainWindow::FullResultsPage) {
        openEntry(QStringLiteral("full"));
        return;
    }
    int const page = current != MainWindow::NoPage ? current : previous;
    m_mainWindow->setPageIds(MainWindow::NoPage, MainWindow::NoPage);
    if (owner)
        owner->appAction = ApplicationController::Gui;
    openEntry(entryOfPage(page, owner ? owner->testKind : ApplicationController::None));
}

// The offer stays in the configuration answer until the user turned it down once.
bool FrontOfAll::resumeStartUpAfterOffer(ApplicationController& owner) {
    M_GetAppConfigResponse* const config = owner.webService ? owner.webService->appConfigResponse() : nullptr;
    M_NewApp* const offer = config ? config->NewApp() : nullptr;
    // A service naming the running version offers nothing: only an offer that was shown is turned down.
    if (!offer || offer->Version().isEmpty() || !owner.updateOffer())
        return false;
    QString const version = offer->Version();
    offer->setVersion(QString());
    owner.initializeAC_nextStep(QStringLiteral("backToPrevious:zap install ") + version);
    return true;
}

QString FrontOfAll::entryOfPage(int page, int testKind) {
    switch (page) {
    case MainWindow::SpeedPage:
    case MainWindow::BrowsePage:
    case MainWindow::StreamPage:
    case MainWindow::FullResultsPage:
    case MainWindow::ResultsState:
        switch (testKind) {
        case ApplicationController::Full:
            return QStringLiteral("full");
        case ApplicationController::Speed:
            return QStringLiteral("speed");
        case ApplicationController::Browse:
            return QStringLiteral("browse");
        case ApplicationController::Stream:
            return QStringLiteral("stream");
        default:
            return {};
        }
    case MainWindow::HistoryPage:
        return QStringLiteral("history");
    case MainWindow::AccountPage:
        return QStringLiteral("account");
    case MainWindow::InfoPage:
        return QStringLiteral("infos");
    case MainWindow::ParametersPage:
        return QStringLiteral("parameters");
    default:
        return {};
    }
}

// Through the side menu, so that the top bar names the entry again (a notice
// such as the contact page's toast leaves the title empty).
void FrontOfAll::openEntry(QString const& key) {
    if (key.isEmpty())
        return;
    if (auto* menu = PageRegistry::find<RootMenus>(RegistryEntry::RootMenus))
        menu->selectByKey(key);
    else
        m_mainWindow->openMenuEntry(key);
}
