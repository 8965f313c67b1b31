#pragma once

#include <QString>

// Short Chinese texts for amounts of data and for times; pure, any thread.
QString fmtBytes(double bytes);
QString fmtDuration(double seconds);
QString fmtMinutes(double seconds);
// "用时 " and fmtDuration, or "用时不到 1 秒" for less than a second (never "用时 0 秒").
QString fmtTimeTaken(double seconds);
