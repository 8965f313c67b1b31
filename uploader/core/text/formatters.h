#pragma once

#include <QString>

// Short Chinese texts for amounts of data and for times; pure, any thread.
QString fmtBytes(double bytes);
QString fmtDuration(double seconds);
QString fmtMinutes(double seconds);
