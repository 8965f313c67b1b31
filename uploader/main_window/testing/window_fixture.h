#pragma once

#include "qt/kit/testing/named_child.h"
#include "uploader/components/file_picker.h"
#include "uploader/core/testing/model_fixture.h"
#include "uploader/main_window/card_list.h"
#include "uploader/main_window/job_card.h"
#include "uploader/main_window/main_header.h"
#include "uploader/main_window/main_window.h"
#include "uploader/main_window/remote_task_card.h"
#include "uploader/main_window/testing/sample_queue.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <memory>

namespace tavo::test {

// Answers the add button with a fixed selection, or a cancel, while it lives.
class FixedPicker : public FilePicker
{
public:
    explicit FixedPicker(std::shared_ptr<std::optional<QList<QUrl>>> answer) : m_answer(std::move(answer))
    {
        FilePicker::setShared(this);
    }
    ~FixedPicker() override { FilePicker::setShared(nullptr); }
    std::optional<QStringList> choose(QWidget *, const Ask &) override
    {
        if (!*m_answer)
            return std::nullopt;
        QStringList paths;
        for (const QUrl &url : **m_answer)
            paths << url.toLocalFile();
        return paths;
    }

private:
    std::shared_ptr<std::optional<QList<QUrl>>> m_answer;
};

// The fake encoder, the account server, a logged-in model and the main window on screen.
class WindowFixture : public ModelFixture
{
public:
    // token "tok-ann" may collect, "tok-bob" may not; an empty server leaves the settings unread.
    bool open(const QString &token = QStringLiteral("tok-ann"), bool waitSettings = true)
    {
        model = start(token, http.base());
        window = std::make_unique<MainWindow>(model.get());
        window->resize(1100, 760);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            return false;
        return !waitSettings || waitForSettings(*model);
    }

    Queue &queue() const { return *model->queue(); }
    Remote &remote() const { return *model->remote(); }
    CardList &list() const { return *window->list(); }
    MainHeader *header() const { return namedChild<MainHeader>(window, QStringLiteral("mainHeader")); }
    JobCard *card(const Job *job) const { return window->list()->cardFor(job); }
    JobCard *card(const QString &name) const { return card(find(queue(), name)); }
    RemoteTaskCard *taskCard(const QString &id) const { return window->list()->cardFor(id); }

    std::shared_ptr<std::optional<QList<QUrl>>> pickerAnswer = std::make_shared<std::optional<QList<QUrl>>>();
    FixedPicker picker{pickerAnswer};
    std::unique_ptr<AppModel> model;
    std::unique_ptr<MainWindow> window;
};

// A fixture for one test function: the link bar looks at the clipboard when it comes on screen, so
// each test starts with an empty one.
inline std::unique_ptr<WindowFixture> freshWindowFixture()
{
    QGuiApplication::clipboard()->clear();
    return std::make_unique<WindowFixture>();
}

}  // namespace tavo::test
