// The overlay's side of the program's own update: the Download button drives the
// updater through its three actions and, once the new file is complete and
// checked, puts it in place of the old one, starts it and ends the program.
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <cstdio>

#include "base/text_lookup.h"
#include "controller/update_offer.h"
#include "overlay/file_checksum.h"
#include "overlay/front_of_all.h"
#include "part_hosts/controller_roles.h"
#include "widgets/progress_bar.h"

namespace {

constexpr QRect kUpdateTextPlace{205, 350, 591, 51};

}  // namespace

void FrontOfAll::loadNewVersion(bool) {
    // A second press while the update is looked up changes nothing.
    if (m_updater->isRunning())
        return;
    m_updateTarget = m_hosts.controller.updateTargetPath();
    if (m_updateTarget.isEmpty()) {
        closeFrontOfAll();
        display(Toast, translateText(m_mainWindow, "warning_hello_failed") + QStringLiteral(" [AppImage]"));
        return;
    }
    // The updater would find no file to update: the person is told where the
    // update comes from, and nothing is downloaded.
    if (m_hosts.controller.updatesThroughPackageManager()) {
        m_text->setText(translateText(m_mainWindow, "UpdateThroughPackageManager"));
        m_continue->hide();
        return;
    }
    m_progress->show();
    m_progress->setAlignmentMode(QStringLiteral("Left"));
    m_progress->setPourcent(0, false);
    m_percent->clear();
    m_percent->show();
    m_text->setGeometry(kUpdateTextPlace);
    m_text->setText(translateText(m_mainWindow, "update_downloading"));
    m_progress->raise();
    m_percent->raise();
    m_updater->setAppImage(m_updateTarget);
    if (!m_updaterConnected) {
        connect(m_updater.get(), &QAppImageUpdate::progress, this, &FrontOfAll::onUpdaterProgress);
        connect(m_updater.get(), &QAppImageUpdate::canceled, this, &FrontOfAll::onUpdaterCanceled);
        connect(m_updater.get(), &QAppImageUpdate::error, this, &FrontOfAll::onUpdaterError);
        connect(m_updater.get(), &QAppImageUpdate::finished, this, &FrontOfAll::onUpdaterFinished);
        m_updaterConnected = true;
    }
    m_updater->start(QAppImageUpdate::GetEmbeddedInfo);
}

// Closing during the download cancels it and offers the update again; closing
// the offer while the update is still looked up declines it, so nothing is applied.
bool FrontOfAll::cancelUpdateOnClose() {
    if (m_hosts.controller.updateDownloading()) {
        m_progress->stopAnimations();
        m_hosts.controller.cancelUpdateDownload();
        if (!m_updateTarget.isEmpty())
            m_updater->cancel();
        return true;
    }
    m_updater->cancel();
    return false;
}

void FrontOfAll::onUpdaterProgress(int percentage, qint64, qint64, double, QString const&, short action) {
    if (action != QAppImageUpdate::Update)
        return;
    m_progress->setPourcent(percentage / 100.0, false);
    m_percent->setText(QString::number(percentage) + QStringLiteral(" %"));
}

void FrontOfAll::showUpdateError(QString const& description) {
    m_text->setGeometry(kUpdateTextPlace);
    m_text->setText(translateText(m_mainWindow, "update_downloading") + QStringLiteral("<br>") +
                    description.toHtmlEscaped());
}

void FrontOfAll::onUpdaterError(short code, short) {
    showUpdateError(QAppImageUpdate::errorCodeToDescriptionString(code));
}

void FrontOfAll::onUpdaterCanceled(short action) {
    m_hosts.controller.setUpdateDownloading(false);
    if (action == QAppImageUpdate::Update)
        m_updater->clear();
}

void FrontOfAll::onUpdaterFinished(QJsonObject const& info, short action) {
    ControllerRoles& owner = m_hosts.controller;
    QString const downloading = translateText(m_mainWindow, "update_downloading") + QStringLiteral("<br>");
    if (action == QAppImageUpdate::GetEmbeddedInfo) {
        QString const address =
            info.value(QStringLiteral("UpdateInformation")).toObject().value(QStringLiteral("zsyncUrl")).toString();
        m_text->setText(downloading + address.toHtmlEscaped());
        m_updater->start(QAppImageUpdate::CheckForUpdate);
        return;
    }
    if (action == QAppImageUpdate::CheckForUpdate) {
        // No download starts when there is nothing newer.
        if (!info.value(QStringLiteral("UpdateAvailable")).toBool()) {
            closeFrontOfAll();
            return;
        }
        owner.setUpdateDownloading(true);
        m_continue->setText(translateText(m_mainWindow, "button_cancel"));
        disconnectActionButton();
        connect(m_continue, &QPushButton::clicked, this, &FrontOfAll::closeFrontOfAll);
        m_close->hide();
        m_text->setText(downloading + info.value(QStringLiteral("RemoteTargetFileName")).toString().toHtmlEscaped());
        m_updater->start(QAppImageUpdate::Update);
        return;
    }
    QString const newPath = info.value(QStringLiteral("NewVersionPath")).toString();
    if (!owner.updateDownloading()) {
        QFile::remove(newPath);
        return;
    }
    // Checked against the offer before it is made executable or started.
    UpdateOffer const offer = owner.updateOffer().value_or(UpdateOffer{});
    if (!verifyFileChecksum(newPath, offer.checksum, offer.checksumType)) {
        QFile::remove(newPath);
        showUpdateError(QAppImageUpdate::errorCodeToDescriptionString(QAppImageUpdate::OfferedChecksumRefused));
        return;
    }
    installNewVersion(newPath);
}

// The old file goes only as the new one takes its path and name, in one rename.
void FrontOfAll::installNewVersion(QString const& newPath) {
    QFileInfo const old(m_updateTarget);
    if (!old.exists() || !QFile::setPermissions(newPath, old.permissions()) ||
        std::rename(QFile::encodeName(newPath).constData(), QFile::encodeName(m_updateTarget).constData()) != 0) {
        QFile::remove(newPath);
        showUpdateError(QStringLiteral("the new file could not take the place of the old one"));
        return;
    }
    QProcess::startDetached(m_updateTarget, {}, QString());
    QCoreApplication::exit(0);
}
