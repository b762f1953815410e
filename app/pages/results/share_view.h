#pragma once

#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

#include "model/result/test_result_share.h"

class ControllerRoles;
struct ShareViewForm;

// The share view: the result picture the web service prepared, the result and
// picture addresses as links, and the Facebook and Twitter shares. Every action
// opens an address in the desktop's browser.
class ShareView : public QWidget {
    Q_OBJECT

public:
    ShareView(QWidget* parent, QWidget* mainWindow, ControllerRoles* controller);
    ~ShareView() override;

    // Keeps the share record (an empty one when absent) and shows it.
    void setShare(std::optional<korvi::TestResultShare> const& share);
    void drawShare();
    void setTexts();

public slots:
    void openPng();
    void openUrl();
    void shareFB();
    void shareTW();

private:
    // The picture came or will not come: the loader and its text go.
    void stopLoading();

    std::unique_ptr<ShareViewForm> m_form;
    QWidget* m_mainWindow;
    QString m_language;
    korvi::TestResultShare m_share;
};
