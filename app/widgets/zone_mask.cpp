#include "widgets/zone_mask.h"

#include <QWidget>
#include <algorithm>
#include <map>
#include <utility>
#include <vector>

void maskToChildren(QWidget* zone) {
    QRegion shown;
    for (QWidget* child : zone->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        QRegion const own = child->mask().isEmpty() ? QRegion(child->rect()) : child->mask();
        shown |= own.translated(child->pos());
    }
    zone->setMask(coarseRegion(shown & zone->rect()));
}

namespace {

// The band of `bandRows` rows a row lies in, counted from row 0 either way.
int bandOf(int row, int bandRows) {
    return row >= 0 ? row / bandRows : -((-row + bandRows - 1) / bandRows);
}

}  // namespace

QRegion coarseRegion(QRegion const& region, int bandRows, int gapPixels) {
    if (region.isEmpty() || bandRows < 1)
        return region;
    // Each band's runs, as [left, right) pairs.
    std::map<int, std::vector<std::pair<int, int>>> bands;
    for (QRect const& rect : region)
        for (int band = bandOf(rect.top(), bandRows); band <= bandOf(rect.bottom(), bandRows); ++band)
            bands[band].emplace_back(rect.left(), rect.right() + 1);
    std::vector<QRect> rects;
    // The rectangles of the band before, grown down while the next has the same runs.
    std::vector<std::pair<int, int>> previousRuns;
    std::size_t previousFirst = 0;
    int previousBand = 0;
    for (auto& [band, runs] : bands) {
        std::sort(runs.begin(), runs.end());
        std::vector<std::pair<int, int>> merged;
        for (auto const& run : runs) {
            if (!merged.empty() && run.first <= merged.back().second + gapPixels)
                merged.back().second = std::max(merged.back().second, run.second);
            else
                merged.push_back(run);
        }
        int const bottom = band * bandRows + bandRows - 1;
        if (!rects.empty() && band == previousBand + 1 && merged == previousRuns) {
            for (std::size_t at = previousFirst; at < rects.size(); ++at)
                rects[at].setBottom(bottom);
        } else {
            previousFirst = rects.size();
            for (auto const& [left, right] : merged)
                rects.emplace_back(QPoint(left, band * bandRows), QPoint(right - 1, bottom));
            previousRuns = std::move(merged);
        }
        previousBand = band;
    }
    QRegion coarse;
    coarse.setRects(rects.data(), int(rects.size()));
    // The bands go no further than the region did.
    return coarse & region.boundingRect();
}
