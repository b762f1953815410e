// What the bars, the overlay and the pages ask of the main window's page
// switching: the page shown and the one before it, showing another, a menu
// entry, the transition zone and the slide between pages. The main window
// implements it.
#pragma once

class MotionController;
class QString;

class PageSwitchHost {
public:
    virtual ~PageSwitchHost() = default;
    virtual int currentPage() const = 0;
    virtual int previousPage() const = 0;
    virtual void setPageIds(int current, int previous) = 0;
    // False when the id has no page.
    virtual bool showPage(int pageId) = 0;
    virtual void openMenuEntry(QString const& key) = 0;
    virtual void hideTransition() = 0;
    virtual void clearTransition() = 0;
    virtual void relaunchTransition() = 0;
    virtual MotionController* motionController() const = 0;
};
