// One row of the history list: a stored result's row, which opens into its
// detail, with the tick that marks it for erasing.
#pragma once

#include <QWidget>
#include <memory>
#include <optional>

#include "api/engine.h"
#include "pages/history/history_texts.h"
#include "widgets/map/placemark.h"

class CellHistory;
struct CellHistoryForm;
class QListWidgetItem;

// What a cell asks of the page that lists it.
class CellHistoryHost {
public:
    virtual ~CellHistoryHost() = default;
    virtual void openCell(QListWidgetItem* item, CellHistory* cell) = 0;
    virtual void closeCell(QListWidgetItem* item) = 0;
    virtual void scrollToCell(QListWidgetItem* item) = 0;
    virtual int updateDeleteControls() = 0;
};

class CellHistory : public QWidget, public PlacemarkCard {
    Q_OBJECT

public:
    // `mainWindow` is the context of the text lookups; the page sets the cell
    // as the item's widget right after.
    CellHistory(QWidget* page, CellHistoryHost* host, QObject* mainWindow, korvi::TestResult result, bool rowParity,
                QListWidgetItem* item);
    ~CellHistory() override;

    CellHistoryForm const& widgets() const { return *form; }
    bool isChecked() const { return checked; }
    void setChecked(bool value);
    std::uint64_t resultId() const { return result.resultId(); }
    void setRowParity(bool parity);
    void markCurrent();
    void markNotCurrent();
    bool isExpanded() const { return expanded; }
    bool isCurrent() const { return current; }
    std::optional<korvi::Location> mapLocation() const;
    QString cardText() const;
    void openFromMap();
    void openAndReveal() override { openFromMap(); }

public slots:
    void openIt(bool force);
    void checkIt(int state);

private:
    void applyRowStyle();
    void applyFonts();
    void applyDetailStyles();
    void translateTexts();
    void fillDetails();
    void fillRow();
    void fillBrowse();
    void fillStream();
    void fillSpeedValues();
    void fillPlaces();
    void blankBrowseAndGreySpeed();
    QString text(char const* key) const;

    std::unique_ptr<CellHistoryForm> form;
    CellHistoryHost* host;
    QObject* mainWindow;
    bool rowParity;
    korvi::TestResult result;
    QListWidgetItem* item;
    bool expanded = false;
    bool checked = false;
    bool current = false;
    TextOf textOf;
};
