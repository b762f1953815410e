#include "pages/results/anal_speed.h"

#include <QDateTime>
#include <QMouseEvent>

#include "api/engine.h"

struct AnalSpeedForm {};

namespace {

AnalSpeed::Sources engineSources() {
    return {[] { return korvi::Engine::getInstance().lastResult(); },
            [] { return korvi::Engine::getInstance().test(); }, [] { return QDateTime::currentMSecsSinceEpoch(); }};
}

}  // namespace

AnalSpeed::AnalSpeed(QWidget* parent, MainWindow* mainWindow) : AnalSpeed(parent, mainWindow, engineSources()) {}

AnalSpeed::AnalSpeed(QWidget* parent, MainWindow* mainWindow, Sources sources)
    : QWidget(parent),
      m_form(std::make_unique<AnalSpeedForm>()),
      m_mainWindow(mainWindow),
      m_sources(std::move(sources)) {}

AnalSpeed::~AnalSpeed() = default;

void AnalSpeed::drawResult() {
    m_lastMouseMove = m_sources.now();
}

void AnalSpeed::mouseMoveEvent(QMouseEvent* event) {
    QWidget::mouseMoveEvent(event);
}
