// What the pages and the bars ask of the front overlay: a notice, a toast or the
// busy veil shown, the overlay taken down, and whether it shows. The overlay
// implements it and answers it through the page registry (entry FrontOfAll).
#pragma once

#include "base/overlay_kind.h"

class QString;

class NoticeHost {
public:
    virtual ~NoticeHost() = default;
    virtual void display(OverlayKind kind, QString const& text, OverlayClose onClose = OverlayClose::Stay) = 0;
    virtual void kill(bool = false) = 0;
    virtual bool isShown() const = 0;
};
