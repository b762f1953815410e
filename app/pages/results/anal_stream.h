#pragma once

#include <QWidget>
#include <memory>

#include "model/test/test_stream.h"

struct AnalStreamForm;

// The stream analysis: the first three played resolutions with their
// performance, the test's average over a summary card, and the range legend.
class AnalStream : public QWidget {
    Q_OBJECT

public:
    AnalStream(QWidget* parent, QWidget* mainWindow);
    ~AnalStream() override;

    // Fills the view from a stream part of at least three samples; `disabled`
    // when the service disabled the streaming test.
    void setStream(korvi::TestStream const& stream, bool disabled);
    void setupTexts();

private:
    std::unique_ptr<AnalStreamForm> m_form;
    QWidget* m_mainWindow;
};
