// What the test, results and server pages ask of the run the controller
// prepares and launches. The controller implements it.
#pragma once

#include <optional>
#include <vector>

#include "api/engine.h"
#include "part_hosts/test_kinds.h"

class QLayout;
class QString;

namespace ui {
class LiveView;
}  // namespace ui

class TestRunHost {
public:
    virtual ~TestRunHost() = default;

    virtual TestKinds::cliType chosenTestKind() const = 0;
    virtual bool testInProgress() const = 0;
    // The browse and streaming tests this run leaves out.
    virtual bool browseTestDisabled() const = 0;
    virtual bool streamTestDisabled() const = 0;
    // True while the engine picks the server pool; a pool the person chose
    // replaces its pick, none gives it back.
    virtual bool poolChosenAutomatically() const = 0;
    virtual void choosePool(std::optional<korvi::InfoPool> pool) = 0;
    // The configurations the chosen kind prepared, first to run first.
    virtual std::vector<korvi::TestConfig> const& preparedTests() const = 0;
    // Prepares the kind `key` names; false for an unknown name.
    virtual bool selectCliType(QString const& key) = 0;
    virtual void launchTests() = 0;
    // Where the browse and streaming tests show the engine's pages.
    virtual void showBrowseIn(QLayout* layout, ui::LiveView* view) = 0;
    virtual void showStreamIn(ui::LiveView* view) = 0;
};
