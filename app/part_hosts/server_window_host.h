// What the server list, its 3-D window and the location tooltip ask of the
// main window: the 3-D window's mark and closing, and the speech bubble the
// window draws over a point. The main window implements it.
#pragma once

class QString;

class ServerWindowHost {
public:
    virtual ~ServerWindowHost() = default;
    virtual void closeServerWindow() = 0;
    virtual bool serverWindowMarked() const = 0;
    virtual void setServerWindowMarked(bool marked) = 0;
    // At (x, y) in window coordinates, or over the 3-D window; far off-screen hides it.
    virtual void showPhilactere(int x, int y, QString const& colour, bool on3DWindow) = 0;
    virtual bool isRootMenuOpen() const = 0;
};
