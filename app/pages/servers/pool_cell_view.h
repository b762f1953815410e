#pragma once

#include <optional>

#include "model/core/info_pool.h"
#include "widgets/hover_button.h"

class ControllerRoles;
class QLabel;
class QFrame;

// One server pool in the server choice: the automatic entry above the list, a
// row of the globe's compact list, or the picture of a list row that the list's
// painter draws. Hovering rings the pool on the globe; a click chooses it for
// the next speed and full tests.
class PoolCellView : public QWidgetWithMouse {
    Q_OBJECT

public:
    explicit PoolCellView(QWidget* parent = nullptr);

    // `rowIndex` is the list row; -1 for the automatic entry and the compact list.
    void setContext(ControllerRoles* controller, QWidget* mainWindow, int rowIndex);
    void setAutomatic(int width);
    void setPool(korvi::InfoPool const& pool, int width);
    std::optional<korvi::InfoPool> const& pool() const { return m_pool; }
    int rowIndex() const { return m_rowIndex; }
    // The look of a row under the pointer.
    void setLit(bool lit);

    void hoverEnter(QString name) override;
    void hoverLeave(QString name) override;
    void clickedButton(QString name) override;

private:
    void buildForm();
    void fitWidth(int width);

    std::optional<korvi::InfoPool> m_pool;
    ControllerRoles* m_controller = nullptr;
    QWidget* m_mainWindow = nullptr;
    int m_rowIndex = -1;
    bool m_lit = false;

    QWidget* m_row = nullptr;
    QLabel* m_type = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_ipV6 = nullptr;
    QLabel* m_flag = nullptr;
    QHoverSensitiveButton* m_button = nullptr;
};
