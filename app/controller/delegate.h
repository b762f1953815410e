#pragma once

#include <QObject>

#include "api/delegate.h"

class ApplicationController;

// The engine's host delegate: events go to the controller's dispatch, and the
// requested views draw into the browse and streaming pages' live views.
class Delegate : public QObject, public korvi::Delegate {
public:
    explicit Delegate(ApplicationController* controller);
    ~Delegate() override;

    korvi::ViewContainer* browseViewContainer(std::uint32_t width, std::uint32_t height) override;
    // The size the engine passes is ignored: the video is drawn at the widget's size.
    korvi::ViewContainer* streamViewContainer(std::uint32_t width, std::uint32_t height) override;
    void onEvent(korvi::EventType code) override;

private:
    ApplicationController* m_controller;
};
