// The OpenGL globe of the server choice: a lit, textured earth turned by dragging
// and zoomed by the wheel, an orange pin for every group of nearby pools, and a cyan
// arc from the user's location to the group under the cursor, whose pools the server
// list page then shows in its compact list. GUI thread only.
#pragma once

#include <QList>
#include <QOpenGLBuffer>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QPointer>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include <QMatrix4x4>
#include <QVector3D>
#include <QVector4D>

#include "base/library_use.h"
#include "model/core/info_pool.h"
#include "widgets/globe/globe_geometry.h"

class GlobeWindowState;
class QOpenGLShaderProgram;
class QOpenGLTexture;
class ServerListHost;

class GLsphere : public QOpenGLWidget, protected QOpenGLFunctions {
    Q_OBJECT

public:
    GLsphere(GlobeWindowState* mainWindow, QList<korvi::InfoPool> const& pools, QWidget* parent,
             ServerListHost* serversList);
    ~GLsphere() override;

    // The compact list of the 3-D window: hovering pauses while the cursor is on it.
    void setCompactList(QWidget* compactList);
    void setPools(QList<korvi::InfoPool> const& pools);
    void jumpTo(float latitude, float longitude);
    void showArcToPool(int poolIndex, int);
    int selectedGroup() const { return m_selectedGroup; }
    float ray() const { return m_ray; }
    int groupCount() const { return static_cast<int>(m_groups.size()); }

public slots:
    void rotateTo(float latitude, float longitude);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;
    // Where the pointer is on the screen: the hover test reads it every frame.
    virtual QPoint globalCursorPos() const;

private:
    void rotateBy(int xStep, int yStep);
    void zoom(bool in);
    void rebuildGeometry();
    void groupPools();
    void buildGroupMarkers();
    void buildArc();
    void hoverTest();
    void drawEarth();
    void drawPinsAndArc();
    void hideCompactList();
    std::unique_ptr<QOpenGLShaderProgram> buildProgram(QString const& name,
                                                       std::initializer_list<std::pair<char const*, int>> attributes);

    // Made before the base class: QOpenGLWidget's constructor loads the OpenGL driver.
    GLsphere(std::unique_ptr<LibraryUse> libraryUse, GlobeWindowState* mainWindow, QList<korvi::InfoPool> const& pools,
             QWidget* parent, ServerListHost* serversList);

    // Marks the OpenGL driver in use while the globe lives.
    std::unique_ptr<LibraryUse> m_libraryUse;
    GlobeWindowState* m_mainWindow;
    ServerListHost* m_serversList;
    QPointer<QWidget> m_compactList;
    int m_zoneW = 0;
    int m_zoneH = 0;
    QList<korvi::InfoPool> m_pools;
    std::vector<QList<korvi::InfoPool>> m_groups;
    std::vector<globe::GroupCentre> m_groupCentres;
    float m_currentX = 3352.0f;
    float m_currentY = 7152.0f;
    float m_targetX = 0.0f;
    float m_targetY = 0.0f;
    float m_remaining = 0.0f;
    float m_ray = globe::kInitialRay;
    int m_selectedGroup = -2;
    int m_lastHoveredGroup = -1;
    int m_arcGroup = -1;
    bool m_pressed = false;
    QPoint m_lastMouse;
    QColor m_clearColour{245, 249, 252};
    QVector4D m_light{-0.5f, -0.5f, 0.707f, 0.0f};
    QMatrix4x4 m_projection;
    QMatrix4x4 m_view;
    QMatrix4x4 m_rotation;
    QVector3D m_home;
    float m_cosLat = 1.0f;
    float m_sinLat = 0.0f;
    float m_cosLng = 1.0f;
    float m_sinLng = 0.0f;
    globe::Range m_northCap;
    globe::Range m_southCap;
    globe::Range m_strips;
    globe::Range m_pins;
    globe::Range m_arc;

    QOpenGLBuffer m_vertexBuffer{QOpenGLBuffer::VertexBuffer};
    std::unique_ptr<QOpenGLTexture> m_texture;
    std::unique_ptr<QOpenGLShaderProgram> m_earthProgram;
    std::unique_ptr<QOpenGLShaderProgram> m_colouredProgram;
};
