#pragma once

#include <QListView>

// The server list's rows: it follows the row under the pointer and tells when
// the pointer enters or leaves one, and tells which row a click or the keyboard
// (Space, Return or Enter on the current row) chooses.
class PoolListView : public QListView {
    Q_OBJECT

public:
    explicit PoolListView(QWidget* parent);

    // The row drawn lit: the one under the pointer, or the current one while
    // the list has the keyboard.
    bool isLit(int row) const;
    int hoveredRow() const { return m_hoveredRow; }

signals:
    void rowEntered(int row);
    void rowLeft(int row);
    void rowChosen(int row);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void rowsAboutToBeRemoved(QModelIndex const& parent, int start, int end) override;
    void reset() override;

private:
    void hoverAt(QPoint const& viewportPoint);
    void setHoveredRow(int row);
    void updateRow(int row);

    int m_hoveredRow = -1;
};
