#pragma once

#include <QWidget>
#include <cstdint>
#include <memory>
#include <vector>

#include "pages/live/streaming_test_form.h"
#include "part_hosts/stream_page_host.h"

namespace korvi {
class TestStreamSample;
}  // namespace korvi

class ControllerRoles;
class PageSwitchHost;
class QGridLayout;

// The streaming test page (page id 30): the video the engine decodes, a thin bar
// for the video playing, an overall progress arc and three result cards, one per
// tested resolution. Built anew on every switch to its page.
class PageStreamingTest : public QWidget, public StreamPageHost {
    Q_OBJECT

public:
    PageStreamingTest(QWidget* parent, QWidget* mainWindow, PageSwitchHost& pages, ControllerRoles* controller);
    ~PageStreamingTest() override;

    void setTexts();
    void showStatus(bool coverVisible, bool shapesVisible, QString const& text) override;
    QGridLayout* streamLayout() const override;
    // Labels the rows with the first three resolutions; rows past the list stay empty.
    void setResolutions(std::vector<std::uint16_t> const& resolutions) override;
    void showResultRows(bool visible);
    void setVideoSample(int row, korvi::TestStreamSample const& sample, bool streamDisabled) override;
    void setProgress(double videoProgress, double overallProgress) override;
    void raiseStream() override;
    void videoStart() override {}

    StreamingTestForm const& form() const { return *m_form; }

    // The row loader sits this far right of the left edge of the row being measured.
    int rowLoaderOffset = 185;

public slots:
    void startTest();
    void disappearFinished();

private:
    void applyFonts();
    void applyStyles();
    void loadFrames();
    void enterStartMode();
    void enterWatchMode();
    // A pale card without labels: a row with nothing to show.
    void blankRow(StreamRow const& row);

    std::unique_ptr<StreamingTestForm> m_form;
    QWidget* m_mainWindow;
    PageSwitchHost& m_pages;
    ControllerRoles* m_controller;
    // The rows the configuration's resolutions fill, the first ones.
    int m_playedRows = StreamingTestForm::kRows;
};
