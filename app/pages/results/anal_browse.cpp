#include "pages/results/anal_browse.h"

struct AnalBrowseForm {};

AnalBrowse::AnalBrowse(QWidget* parent, MainWindow* mainWindow)
    : QWidget(parent), m_form(std::make_unique<AnalBrowseForm>()), m_mainWindow(mainWindow) {}

AnalBrowse::~AnalBrowse() = default;

void AnalBrowse::setBrowse(korvi::TestBrowse const&, bool) {}

void AnalBrowse::setupTexts() {}
