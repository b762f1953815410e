// What the overlay's update offer asks of the controller's side of the
// program's own update. The controller implements it.
#pragma once

#include <optional>

class QString;
struct UpdateOffer;

class OwnUpdateHost {
public:
    virtual ~OwnUpdateHost() = default;
    virtual std::optional<UpdateOffer> const& updateOffer() const = 0;
    // The file that receives the new version; empty when there is none.
    virtual QString updateTargetPath() = 0;
    // The program has no file of its own to update: it came with the system's
    // packages, and its update comes through the system's package manager.
    virtual bool updatesThroughPackageManager() const = 0;
    // True from the download's start until it is cancelled or installed.
    virtual bool updateDownloading() const = 0;
    virtual void setUpdateDownloading(bool downloading) = 0;
    // The overlay was closed during a download: clean up and offer again.
    virtual void cancelUpdateDownload() = 0;
};
