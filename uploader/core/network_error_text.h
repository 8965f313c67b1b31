#pragma once

#include <QNetworkReply>
#include <QString>

// Chinese descriptions of transport failures; Qt's own texts are English.
namespace NetworkErrorText {

QString describe(QNetworkReply::NetworkError error);

}  // namespace NetworkErrorText
