#pragma once

#include <QString>
#include <exception>

namespace brovanta {

// A failure with a message a user can act on; shown by a window or the command line,
// never printed from inside the core.
class Failure : public std::exception {
public:
    explicit Failure(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}
    const QString& message() const noexcept { return message_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};

}  // namespace brovanta
