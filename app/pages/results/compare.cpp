#include "pages/results/compare.h"

struct CompareForm {};

Compare::Compare(QWidget* parent, MainWindow* mainWindow)
    : QWidget(parent), m_form(std::make_unique<CompareForm>()), m_mainWindow(mainWindow) {}

Compare::~Compare() = default;

void Compare::setComparison(int kind, std::vector<korvi::TestResultStat> const&,
                            std::vector<korvi::TestResultStat> const&, std::optional<korvi::TestResultRecord> const&,
                            std::optional<korvi::TestResultRecord> const&, QString const&) {
    prepareForKind(kind);
}

void Compare::prepareForKind(int) {}

void Compare::showNotEnoughData() {}
