#pragma once

#include <QWidget>

class QVBoxLayout;
class ServerWindowHost;

// The small list beside a point of the globe: the pools of that point, at most
// ten cells stacked in a column, with the blue bubble pointing at the point.
class CompactListServer : public QWidget {
    Q_OBJECT

public:
    // Pitch of one row: a 32-pixel cell and one pixel of spacing.
    static constexpr int kRowPitch = 33;

    // `serverWindow` draws the bubble under the list; null without a main window.
    CompactListServer(QWidget* zone, ServerWindowHost* serverWindow);

    void setRowCount(int n);
    void clearRows();
    void addCell(QWidget* cell);
    // Above the point (x, y) of `anchor`, kept within the anchor's width.
    void placeAt(QWidget const* anchor, int x, int y);
    void setShown(bool on);
    int cellCount() const;

protected:
    void leaveEvent(QEvent* event) override;

private:
    QWidget* m_zone;
    ServerWindowHost* m_serverWindow;
    QWidget* m_cells = nullptr;
    QVBoxLayout* m_layout = nullptr;
};
