#include "controller/application_controller.h"

#include <QFile>
// The program's own update.
#include <QTemporaryDir>
#include <filesystem>

#include "api/delegate.h"
#include "controller/account_placeholder.h"
#include "controller/controller_front_end.h"
#include "controller/live_view.h"
#include "controller/version_compare.h"
#include "shell/application_setting.h"
#include "shell/settings_store.h"
#include "shell/version_number.h"

namespace {

// The version the engine is given: the program's first three numbers.
QString engineVersionText() {
    return QString::fromLatin1(kAppVersion).split(QLatin1Char('.')).mid(0, 3).join(QLatin1Char('.'));
}

}  // namespace

ApplicationController::ApplicationController(QWidget* mainWindowWidget, ControllerFrontEnd& frontEnd,
                                             AccountClient* account)
    : QWidget(mainWindowWidget), webService(account), mainWindow(mainWindowWidget), m_frontEnd(frontEnd) {
    if (!webService) {
        m_placeholder = std::make_unique<AccountPlaceholder>(*this);
        webService = m_placeholder.get();
    }
    resetInitSteps();
}

ApplicationController::~ApplicationController() = default;

void ApplicationController::openStores(QString const& dataPath, TranslationCatalogues* catalogues) {
    settings = new ApplicationSetting(this, this, catalogues);
    userStore = std::make_unique<UserTable>(dataPath);
    loadDisplaySettings(*userStore, *settings);
    settings->initLanguage(*userStore);
}

void ApplicationController::resetInitSteps() {
    initSteps = {QStringLiteral("CheckNetwork"), QStringLiteral("Authentification"),
                 QStringLiteral("CheckGDPR"),    QStringLiteral("Hello"),
                 QStringLiteral("CheckGDPR"),    QStringLiteral("GetAppConfig"),
                 QStringLiteral("GDPR"),         QStringLiteral("CheckDeleteHistories"),
                 QStringLiteral("CheckVersion")};
}

bool ApplicationController::initStepsDone() const {
    return initSteps.isEmpty();
}

void ApplicationController::setDelegate(korvi::Delegate* engineDelegate) {
    delegate = engineDelegate;
}

void ApplicationController::runAppAction() {
    if (appAction == Gui)
        m_frontEnd.showPage(5, false);
}

void ApplicationController::initRefs() {
    engine = &korvi::Engine::getInstance();
    auto const storage = QFile::encodeName(m_frontEnd.dataPath() + QStringLiteral("engine.db"));
    engine->setPersistentStoragePath(std::filesystem::path(storage.toStdString()));
    engine->setUser(m_frontEnd.userValue(QStringLiteral("Identity")).toStdString(),
                    m_frontEnd.userValue(QStringLiteral("Credential")).toStdString());
    engine->setDelegate(delegate);
    auto const version = engineVersionText().toStdString();
    engine->startEngine(version, version, eventLoopDelegate);
    m_frontEnd.setCrashReportDevice(QString::fromStdString(engine->device().uuid()));
}

void ApplicationController::forceCancel() {
    korvi::Engine::getInstance().stopTests("force cancel");
}

void ApplicationController::initializeAC_nextStep(QString const& specialTreatment) {
    if (specialTreatment == QLatin1String(kAuthenticationDoneNotice)) {
        if (!initSteps.isEmpty())
            initSteps.removeFirst();
    } else if (specialTreatment == QLatin1String("401&InitPhase&GDPRexist")) {
        initSteps.clear();
    } else if (specialTreatment == QLatin1String("HelloResponse")) {
        if (!initSteps.isEmpty())
            initSteps.removeFirst();
        auto const* answer = webService->helloAnswer();
        auto const* user = answer && answer->user ? &*answer->user : nullptr;
        updateUser(user ? user->name : QString(), user ? user->stats.tests : 0, user ? user->stats.testsOnDevice : 0);
    } else if (specialTreatment == QLatin1String("Error&Hello")) {
        // A hello sent by the account pages after start-up has no step to keep.
        if (initSteps.isEmpty())
            return;
        initSteps = QStringList{initSteps.front()};
    }
    if (initSteps.isEmpty()) {
        endInitSequence();
        return;
    }
    currentInitStep = initSteps.takeFirst();
    runInitStep(currentInitStep);
}

void ApplicationController::runInitStep(QString const& step) {
    if (step == QLatin1String("CheckNetwork"))
        stepCheckNetwork();
    else if (step == QLatin1String("Authentification"))
        webService->startAuthentication();
    else if (step == QLatin1String("CheckGDPR")) {
        if (checkGDPRexist())
            initializeAC_nextStep(QStringLiteral("_checkGDPRexist_"));
        else
            showAppError(KorviAppErrorNoGdprHelloFailed, kNoEngineEvent);
    } else if (step == QLatin1String("Hello"))
        webService->hello();
    else if (step == QLatin1String("GetAppConfig"))
        webService->getAppConfig();
    else if (step == QLatin1String("GDPR"))
        stepGdpr();
    else if (step == QLatin1String("CheckDeleteHistories"))
        stepCheckDeleteHistories();
    else if (step == QLatin1String("CheckVersion"))
        stepCheckVersion();
}

void ApplicationController::endInitSequence() {
    currentInitStep.clear();
    m_frontEnd.display(0, QStringLiteral("from EOF initializeAC_nextStep"), false, false);
    runAppAction();
}

void ApplicationController::stepCheckNetwork() {
    if (webService->checkConnectivity()) {
        initializeAC_nextStep(QStringLiteral("_CheckNetwork_OK"));
    } else if (m_frontEnd.userValue(QStringLiteral("GDPR")).isEmpty()) {
        showAppError(KorviAppErrorNoGdprNoNetwork, kNoEngineEvent);
    } else {
        initSteps.clear();
        initializeAC_nextStep(QStringLiteral("_CheckNetwork_KO"));
    }
}

void ApplicationController::stepGdpr() {
    auto const config = webService->appConfig();
    auto const stored = m_frontEnd.userValue(QStringLiteral("GDPR"));
    // Text that is not a number counts as 0.
    if (!config || config->eulaVersion.toInt() <= stored.toInt()) {
        initializeAC_nextStep(QStringLiteral("_GDPR_"));
        return;
    }
    m_frontEnd.display(7, stored.isEmpty() ? QStringLiteral("true") : QStringLiteral("false"), false, false);
}

void ApplicationController::stepCheckDeleteHistories() {
    auto const* answer = webService->helloAnswer();
    if (!answer || answer->deleteFromHistory.empty()) {
        initializeAC_nextStep(QStringLiteral("_CheckDeleteHistories_"));
        return;
    }
    historyIdsToDelete = answer->deleteFromHistory;
    m_frontEnd.deleteHistoryResults(historyIdsToDelete);
    if (!m_frontEnd.userValue(QStringLiteral("Identity")).isEmpty() &&
        !m_frontEnd.userValue(QStringLiteral("Credential")).isEmpty())
        webService->synchronizeHistory(QStringLiteral("delete"), historyIdsToDelete);
    else
        initializeAC_nextStep(QStringLiteral("_CheckDeleteHistories_"));
}

void ApplicationController::stepCheckVersion() {
    auto const config = webService->appConfig();
    auto const offered = config ? config->newAppVersion : QString();
    auto running = QString::fromStdString(korvi::Engine::getInstance().info().app().appVersion());
    // Before the engine started it knows no version: it will be given this one.
    if (running.isEmpty())
        running = engineVersionText();
    // The engine knows only the first three numbers; the program's own fourth
    // one decides whether an offer with four is newer.
    if (offered.isEmpty() || !isNewerVersion(offered, QString::fromLatin1(kAppVersion))) {
        initializeAC_nextStep(QStringLiteral("_CheckVersion_"));
        return;
    }
    auto text = m_frontEnd.text("NewVersionAvailable_%2");
    text.replace(QLatin1String("%1"), running).replace(QLatin1String("%2"), offered);
    m_frontEnd.display(2, text, true, false);
    m_frontEnd.setupActionButton(KorviAppErrorNone);
}

bool ApplicationController::testsActive() const {
    return engine && engine->info().testsActive();
}
