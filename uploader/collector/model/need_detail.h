#pragma once

#include <QList>
#include <QString>

// A person whose details are still missing from the film library.
struct NeedDetail {
    QString id;
    QString name;
    QString why;

    friend bool operator==(const NeedDetail &, const NeedDetail &) = default;
};

using NeedDetailList = QList<NeedDetail>;
