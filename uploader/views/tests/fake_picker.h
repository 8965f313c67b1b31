#pragma once

#include "uploader/components/file_picker.h"

#include <QStringList>

namespace tavo::test {

// Answers the open panels from a script and records what they were asked.
class FakePicker : public FilePicker
{
public:
    FakePicker() { FilePicker::setShared(this); }
    ~FakePicker() override { FilePicker::setShared(nullptr); }

    // Records the panel's button and title, or its title alone when the two are the same.
    std::optional<QStringList> choose(QWidget *, const Ask &ask) override
    {
        asked << (ask.acceptText == ask.title ? ask.title : ask.acceptText + QLatin1Char('|') + ask.title);
        if (!answer)
            return std::nullopt;
        return QStringList{*answer};
    }

    std::optional<QString> answer;
    QStringList asked;
};

}  // namespace tavo::test
