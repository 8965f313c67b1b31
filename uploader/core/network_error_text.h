#pragma once

#include <QNetworkReply>
#include <QString>

// Chinese descriptions of transport failures; Qt's own texts are English.
class NetworkErrorText
{
public:
    static QString describe(QNetworkReply::NetworkError error);
};
