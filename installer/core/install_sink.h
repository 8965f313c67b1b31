#pragma once

#include "installer/core/install_state.h"

#include <QString>

// Where a run reports what the screens show; calls come from the run's thread.
class InstallSink
{
public:
    virtual ~InstallSink() = default;
    virtual void setStep(Step step) = 0;
    // Raises the shown progress to at least value.
    virtual void raiseProgress(double value) = 0;
    virtual void setDetail(const QString &detail) = 0;
};
