#pragma once

#include "uploader/views/file_picker.h"

#include <QStringList>

namespace tavo::test {

// Answers the open panels from a script and records what they were asked.
class FakePicker : public FilePicker
{
public:
    FakePicker() { FilePicker::setShared(this); }
    ~FakePicker() override { FilePicker::setShared(nullptr); }

    std::optional<QString> chooseFolder(QWidget *, const QString &prompt, const QString &message) override
    {
        asked << prompt + QLatin1Char('|') + message;
        return answer;
    }
    std::optional<QString> chooseImage(QWidget *, const QString &prompt) override
    {
        asked << prompt;
        return answer;
    }

    std::optional<QString> answer;
    QStringList asked;
};

}  // namespace tavo::test
