// The globe as the frame benchmarks time it: its paint callable from outside,
// the pointer off the globe so that frames never rebuild for a hovered pin.
#pragma once

#include <QPoint>

#include "widgets/globe/gl_sphere.h"

class TimedSphere : public GLsphere {
public:
    using GLsphere::GLsphere;
    using GLsphere::paintGL;

protected:
    QPoint globalCursorPos() const override { return {-10000, -10000}; }
};
