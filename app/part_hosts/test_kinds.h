// The kinds of test a run can be, as the menu, the command line and the pages'
// relaunch buttons name them. The controller carries them as its own.
#pragma once

#include <QObject>

struct TestKinds {
    Q_GADGET

public:
    enum cliType { None = 0, Full = 1, Speed = 2, Browse = 3, Stream = 4, Download = 5, Upload = 6, Latency = 7 };
    Q_ENUM(cliType)
};
