#pragma once

#include <QAbstractAnimation>

// An endless animation on Qt's animation driver that reports one number as it changes.
class ValueAnimation : public QAbstractAnimation
{
    Q_OBJECT

public:
    using QAbstractAnimation::QAbstractAnimation;
    int duration() const override { return -1; }

signals:
    void valueChanged(double value);
};
