#pragma once

#include "uploader/core/api.h"

#include <QTest>
#include <optional>

namespace tavo::test {

// Runs one server call to its end and keeps what it gave.
template <class T> struct Outcome {
    bool finished = false;
    std::optional<T> value;
    APIError error;

    API::Callback<T> callback()
    {
        return [this](const std::optional<T> &v, const APIError &e) {
            finished = true;
            value = v;
            error = e;
        };
    }
    bool wait()
    {
        return QTest::qWaitFor([this] { return finished; }, 20000);
    }
};

}  // namespace tavo::test
