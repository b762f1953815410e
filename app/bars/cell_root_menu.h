#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

// A wide cell of the side menu: a glyph and a title over a flat button. The
// account card and the five test and history cells.
class CellRootMenu : public QWidget {
    Q_OBJECT

public:
    explicit CellRootMenu(QWidget* parent = nullptr);

    // A scale other than 1 enlarges the cell's button, glyph and title (the account card).
    void setCell(int index, QString const& glyph, QString const& title, float scale);
    void setCardStyle();
    int index() const { return m_index; }

signals:
    // The cell's button was pressed; its owner listens once the cell is set.
    void selected(int index);

public slots:
    void clicked(bool = false);

private:
    void enlarge(float scale);

    QWidget* m_zone = nullptr;
    QLabel* m_logo = nullptr;
    QLabel* m_text = nullptr;
    QPushButton* m_button = nullptr;
    int m_index = 0;
};

// A square cell of the menu's bottom row: a glyph over a flat button.
class CellRootMenuShort : public QWidget {
    Q_OBJECT

public:
    explicit CellRootMenuShort(QWidget* parent = nullptr);

    void setCell(int index, QString const& glyph, QString const& secondText);
    int index() const { return m_index; }

signals:
    // The cell's button was pressed; its owner listens once the cell is set.
    void selected(int index);

public slots:
    void clicked(bool = false);

private:
    QLabel* m_logo = nullptr;
    QPushButton* m_button = nullptr;
    QString m_secondText;
    int m_index = 0;
};
