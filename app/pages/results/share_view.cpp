#include "pages/results/share_view.h"

struct ShareViewForm {};

ShareView::ShareView(QWidget* parent, MainWindow* mainWindow, ApplicationController*)
    : QWidget(parent), m_form(std::make_unique<ShareViewForm>()), m_mainWindow(mainWindow) {}

ShareView::~ShareView() = default;

void ShareView::setShare(std::optional<korvi::TestResultShare> const& share) {
    m_share = share ? *share : korvi::TestResultShare();
    drawShare();
}

void ShareView::drawShare() {}

void ShareView::setTexts() {}

void ShareView::openPng() {}

void ShareView::openUrl() {}

void ShareView::shareFB() {}

void ShareView::shareTW() {}
