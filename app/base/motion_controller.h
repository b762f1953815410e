#pragma once

#include <QObject>
#include <QPixmap>
#include <optional>

class ApplicationController;
class QLabel;
class QWidget;

// What the page slides need of the main window: its form's zones by name, the
// current page id and the results loader.
class MotionHost {
public:
    // The form's widget of that object name ("ZONE_encapsuler", ...), or null
    // while the form does not exist.
    virtual QWidget* formZone(char const* name) const = 0;
    virtual int currentPageId() const = 0;
    virtual void setResultsLoading(bool hidden) = 0;

protected:
    ~MotionHost() = default;
};

// The main window's page-change animator: a still picture of the page being left
// slides out while the new page slides in. The picture goes once it has slid
// out, or once the window hides the zone it shows in.
class MotionController : public QObject {
    Q_OBJECT

public:
    static constexpr int kStartPageId = 5;
    static constexpr int kResultsPageId = 100;

    void setUp(MotionHost* mainWindow, ApplicationController* controller, int pageWidth);
    // Offset 0 brings the new page in from the right, 2000 from the left.
    void slidePage(int offset);
    void slideToResultsLoading();

    // The picture of the page sliding out; null when no slide shows one.
    QPixmap const& snapshot() const { return m_snapshot; }
    // How many page slides have begun; the picture of each goes once it has slid out.
    int slides() const { return m_slides; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Lets go of the picture `label` shows and the one kept, if they are
    // still `shown` (a pixmap's cache key), or whatever they are without one.
    void letPictureGo(QLabel* label, std::optional<qint64> shown);

    QPixmap m_snapshot;
    int m_slides = 0;
    MotionHost* m_mainWindow = nullptr;
    ApplicationController* m_controller = nullptr;
    int m_pageWidth = 0;
    int m_topOffset = 0;
};
