#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <vector>

#include "pages/live/browse_test_form.h"
#include "part_hosts/browse_page_host.h"
#include "part_hosts/window_part_hosts.h"

class ControllerRoles;
class PageSwitchHost;
class PopupWindowHost;
class QLabel;

// The browse test page (page id 20): the page the engine's browser renders in
// the live view zone, an overall progress arc and five result cards, one per
// tested address. Built anew on every switch to its page.
class PageBrowseTest : public QWidget, public LiveViewHost, public FloatingAreaHost, public BrowsePageHost {
    Q_OBJECT

public:
    // The row loader sits this far right of the left edge of the card being measured.
    static constexpr int kRowLoaderOffset = 75;

    // Its live view floats in the window's popup, shown and hidden through `popup`.
    PageBrowseTest(QWidget* parent, QWidget* mainWindow, PageSwitchHost& pages, PopupWindowHost& popup,
                   ControllerRoles* controller);
    ~PageBrowseTest() override;

    void showStatus(bool showCover, bool showFrames, QString const& text) override;
    void placeFloatingWindow(QWidget* window) override;
    bool isLiveViewActive() const override { return rowsVisible; }
    // Resting (false) or live (true) state; the resting state once, at construction.
    void initGraphicaly(bool live);
    void setTexts();

    // The titles of the first five addresses, then the live state.
    void setUrls(QStringList const& urls) override;
    // Fills the card of the newest sample, the last entry of the lists.
    void setUrlSample(std::vector<std::uint32_t> loadingTimes, std::vector<double> rates, QStringList const& statuses,
                      bool disabled) override;
    void setProgress(double percent) override;
    // The look of a performance value that shows a failed status.
    static void setErrorStyle(QLabel* label);

    BrowseTestForm const& form() const { return *m_form; }

    bool rowsVisible = false;

public slots:
    void startTest();

private:
    void applyFonts();
    void applyStyles();
    void loadFrames();
    void enterStartMode();
    void enterWatchMode();
    void showCardLabels(bool visible);
    void createLiveView();
    void moveRowLoaderUnder(int card);

    std::unique_ptr<BrowseTestForm> m_form;
    // A page deleted later may outlive the window it was built for, whose
    // popup host is then gone too; the window deletes its shown page first.
    QPointer<QWidget> m_mainWindow;
    PageSwitchHost& m_pages;
    PopupWindowHost& m_popup;
    ControllerRoles* m_controller;
};
