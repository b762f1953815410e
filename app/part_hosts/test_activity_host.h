// What the bars ask of the controller before they open a panel or the side
// menu: whether the engine runs tests. The controller implements it.
#pragma once

class TestActivityHost {
public:
    virtual ~TestActivityHost() = default;
    // False before the engine is set.
    virtual bool testsActive() const = 0;
};
