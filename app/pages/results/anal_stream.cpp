#include "pages/results/anal_stream.h"

struct AnalStreamForm {};

AnalStream::AnalStream(QWidget* parent, MainWindow* mainWindow)
    : QWidget(parent), m_form(std::make_unique<AnalStreamForm>()), m_mainWindow(mainWindow) {}

AnalStream::~AnalStream() = default;

void AnalStream::setStream(korvi::TestStream const&, bool) {}

void AnalStream::setupTexts() {}
