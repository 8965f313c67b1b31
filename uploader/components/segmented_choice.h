#pragma once

#include "uploader/components/segmented.h"

class FocusRing;

// The kit's segmented control made usable without a pointer: it takes the keyboard focus, the
// arrow keys write the neighbouring value, and over accessibility it is a group of radio buttons
// named by their titles.
class SegmentedChoice : public Segmented
{
    Q_OBJECT

public:
    SegmentedChoice(const QString &selection, const QList<Item> &items, QWidget *parent = nullptr);

    // Writes the value of item index as a release on it would.
    void choose(int index);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    FocusRing *m_ring;
};
