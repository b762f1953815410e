#pragma once

#include <QObject>
#include <QTemporaryDir>
#include <QUrl>

class CompareTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void formTree_data();
    void formTree();
    void formKeepsAGivenName();
    void barFractions_data();
    void barFractions();
    void notEnoughData_data();
    void notEnoughData();
    void rowsAndDescriptions();
    void valueTextsByKind_data();
    void valueTextsByKind();
    void recordProviderStaysText();
};

class AnalysesTest : public QObject {
    Q_OBJECT

private slots:
    void browseGradesRowsAndAverage_data();
    void browseGradesRowsAndAverage();
    void browseNeedsFivePages();
    void streamGradesRowsAndAverage_data();
    void streamGradesRowsAndAverage();
    void streamNeedsThreeResolutions();
    void legendListsTheThreeRanges();
};

class SpeedAnalysisTest : public QObject {
    Q_OBJECT

private slots:
    void curvesSpanTheRegularDuration_data();
    void curvesSpanTheRegularDuration();
    void readOutFollowsThePointer_data();
    void readOutFollowsThePointer();
    void noCurvesNoReadOut_data();
    void noCurvesNoReadOut();
};

class ShareViewTest : public QObject {
    Q_OBJECT

private slots:
    void facebookAddressIsExact_data();
    void facebookAddressIsExact();
    void facebookShareIsTheSameOnTwoClicks();
    void facebookShareCarriesTheStoredLanguage();
    void onlyWebAddressesOpen_data();
    void onlyWebAddressesOpen();
    void linksShowTheAddresses();
    void pictureEndsTheLoading();
    void missingOrFailingPictureEndsTheLoading_data();
    void missingOrFailingPictureEndsTheLoading();
};

// Every view with data and without, in the program's own texts.
class ViewScreenshotsTest : public QObject {
    Q_OBJECT

private slots:
    void views();

private:
    QTemporaryDir m_home;
};

// Takes the addresses the views give the desktop's browser.
class UrlCatcher : public QObject {
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    void open(QUrl const& url) { opened.append(url); }
};
