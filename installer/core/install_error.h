#pragma once

#include <QString>
#include <exception>

// The installer's own failure: a complete Chinese sentence ready to show.
class InstallError : public std::exception
{
public:
    explicit InstallError(QString message) : m_message(std::move(message)) {}
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return "InstallError"; }

private:
    QString m_message;
};

// A failure of the system, by domain and code. File operations report the codes a file manager
// gives (fileError); everything else its errno in the POSIX domain.
class SystemError : public std::exception
{
public:
    enum class Domain { Cocoa, Posix, Other };
    SystemError(Domain domain, int code, QString description)
        : m_domain(domain), m_code(code), m_description(std::move(description))
    {}
    Domain domain() const { return m_domain; }
    int code() const { return m_code; }
    const QString &description() const { return m_description; }
    const char *what() const noexcept override { return "SystemError"; }

    // A file operation on path failed with err; reading tells the read codes from the write ones.
    static SystemError fileError(int err, const QString &path, bool reading = false);
    static SystemError posix(int err, const QString &path);

private:
    Domain m_domain;
    int m_code;
    QString m_description;
};

// "<path>: <description>" with the system's English description of err, as the tools word it.
QString errnoText(int err, const QString &path);

// The sentence to show for any failure of an installation.
QString zhError(const std::exception &error);
