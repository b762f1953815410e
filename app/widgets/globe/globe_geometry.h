// The globe's geometry as plain maths: points on the sphere, the sphere's vertex
// list, pool grouping by distance, pins and the arc from the home point to a group.
// Vertices are five floats: x, y, z, u, v.
#pragma once

#include <optional>
#include <vector>

#include <QVector3D>

namespace globe {

inline constexpr int kFloatsPerVertex = 5;
inline constexpr int kSphereRings = 30;
inline constexpr int kSpherePoints = 50;
inline constexpr int kCapVertices = kSpherePoints + 2;
inline constexpr int kStripVertices = 2 * (kSpherePoints + 1);
inline constexpr int kStrips = kSphereRings - 1;
inline constexpr int kPinVertices = 36;
inline constexpr int kArcSegments = 30;
inline constexpr float kMarkerHeight = 0.03f;
inline constexpr float kMarkerRadius = 0.01f;
inline constexpr float kMinRay = 0.3f;
inline constexpr float kMaxRay = 8.0f;
inline constexpr float kInitialRay = 0.3f * 1.1f * 1.1f;
inline constexpr double kDegreesPerRadian = 57.29577951308232;

struct LatLng {
    float lat = 0.0f;
    float lng = 0.0f;
};

struct GroupCentre {
    float lat = 0.0f;
    float lng = 0.0f;
    QVector3D point;
};

// First vertex and vertex count of one part of the vertex list.
struct Range {
    int first = 0;
    int count = 0;
};

// The point of a latitude and longitude (degrees) on the unit sphere.
QVector3D spherePoint(double lat, double lng);

// Appends the north cap, the south cap and the strips at this ray.
void appendSphere(std::vector<float>& vertices, float ray, Range& northCap, Range& southCap, Range& strips);

// Groups of indices into `positions`: each seed takes every later position nearer
// than 1 / ray degrees (plain differences, no wrap across the date line).
std::vector<std::vector<int>> groupPositions(std::vector<LatLng> const& positions, float ray);

GroupCentre groupCentre(std::vector<LatLng> const& members);

// The 36 vertices of a pin standing on `normal` (a unit-sphere point).
void appendPin(std::vector<float>& vertices, QVector3D const& normal, float ray);

// The arc's centre and its 31 points from the group's point `group` to `home` and
// back, as the frame draws them.
struct Arc {
    QVector3D centre;
    std::vector<QVector3D> points;
    bool liftedChord = false;
};
Arc buildArc(QVector3D const& group, QVector3D const& home, float ray);
void appendArc(std::vector<float>& vertices, Arc const& arc);

// One wheel step: in multiplies the ray by 1.1, out divides, within 0.3..8.
float zoomedRay(float ray, bool in);

// The model-space point under a view point (sx, sy) of the unit globe, turned back
// through the inverse of the globe's rotation; none outside the disc.
std::optional<QVector3D> unprojectHover(float sx, float sy, float cosLat, float sinLat, float cosLng, float sinLng);
// The group whose centre is nearest `point` and nearer than 0.03 / ray; -1 for none.
int nearestGroup(QVector3D const& point, std::vector<GroupCentre> const& centres, float ray);

}  // namespace globe
