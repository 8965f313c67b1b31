#pragma once

#include <QString>
#include <QStringList>

// What the command line asks for; see main.cpp for the words.
struct Options {
    int seconds = 20;
    int settle = 5;
    int core = -1;
    QString only;
    QString shots;
    // Other builds of the programs, to compare against.
    QString uploader = QStringLiteral(TAVO_UPLOADER_PATH);
    QString installer = QStringLiteral(TAVO_INSTALLER_PATH);

    // Pairs of a key and its value after the program's name; unknown keys are passed over.
    static Options fromArguments(const QStringList &args);
};
