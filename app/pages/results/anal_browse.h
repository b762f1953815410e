#pragma once

#include <QWidget>
#include <memory>

#include "model/test/test_browse.h"

struct AnalBrowseForm;

// The browse analysis: the first five tested pages with their performance, the
// test's average over a summary card, and the legend of the rating classes.
class AnalBrowse : public QWidget {
    Q_OBJECT

public:
    AnalBrowse(QWidget* parent, QWidget* mainWindow);
    ~AnalBrowse() override;

    // Fills the view from a browse part of at least five samples; `disabled` when
    // the service disabled the browse test.
    void setBrowse(korvi::TestBrowse const& browse, bool disabled);
    void setupTexts();

private:
    std::unique_ptr<AnalBrowseForm> m_form;
    QWidget* m_mainWindow;
};
