#pragma once

#include <QLabel>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

// A label that downloads its image and fits it into itself.
class picture : public QLabel {
    Q_OBJECT

public:
    explicit picture(QWidget* parent);

    // Loads the image at url and calls callback once it is shown. An empty
    // address hides the label and keeps the callback stored before.
    void loadUrl(QString const& url, std::function<void()> callback);

    QNetworkAccessManager* networkManager() const { return network_; }

public slots:
    void pictureLoaded(QNetworkReply* reply);

private:
    QNetworkAccessManager* network_;
    std::function<void()> callback_;
};
