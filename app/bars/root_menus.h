#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include "part_hosts/window_part_hosts.h"

class CellRootMenu;
class LanguageChangeHost;
class PageSwitchHost;
class RootMenuTop;
class CellRootMenuShort;

// The side menu the main window slides in from its left edge: the account
// card, the test and history cells and the row of parameters, information and
// contact. A chosen cell opens its page key and titles the top bar.
class RootMenus : public QWidget, public SideMenuHost {
    Q_OBJECT

public:
    // `mainWindow` gives the texts their language; an entry opens through `pages` and names itself in `topBar`.
    RootMenus(QWidget* parent, QWidget* mainWindow, PageSwitchHost& pages, LanguageChangeHost& language,
              RootMenuTop& topBar);

    // Opens the entry of that key; a key not in the menu does nothing.
    void selectByKey(QString const& key) override;
    // The signed-in user's card; an empty name is the signed-out card.
    void setUserCard(QString const& name, unsigned tests, unsigned testsOnDevice);
    QString userName() const override { return m_userName; }
    int selectedIndex() const { return m_selectedIndex; }
    void buildAccountCard();
    void resetCellStyles() override;
    void hoverChanged(QString const& name, QObject* object) override;

public slots:
    void translate();
    // -1 opens the remembered entry again, if any.
    void rootMenuSelected(int index = -1);

private:
    void buildForm();
    QString plainText(char const* key) const;

    QWidget* m_mainWindow = nullptr;
    PageSwitchHost& m_pages;
    RootMenuTop& m_topBar;
    QStringList m_glyphs;
    QStringList m_titles;
    QStringList m_keys;
    int m_selectedIndex = -1;
    QString m_userName;
    unsigned m_tests = 0;
    unsigned m_testsOnDevice = 0;
    QString m_lastHovered;

    QWidget* m_all = nullptr;
    QWidget* m_cellsZone = nullptr;
    QWidget* m_backgroundTop = nullptr;
    QWidget* m_backgroundBottom = nullptr;
    CellRootMenu* m_card = nullptr;
    QList<CellRootMenu*> m_cells;
    QList<CellRootMenuShort*> m_shortCells;
};
