#pragma once

#include <QString>
#include <exception>

namespace brovanta {

// Which box a window shows a failure in: the failure box, or, for a gallery file the run
// could not create, the plain notice the program has always shown for it.
enum class FailureBox { Failure, Notice };

// A failure with a message a user can act on, made where the failure is known, in the
// interface's language; shown by a window or the command line, never printed from inside
// the core. The one way the core reports what ends a run, also across threads (held by
// value, so that only the message crosses).
class Failure : public std::exception {
public:
    explicit Failure(QString message, FailureBox box = FailureBox::Failure)
        : message_(std::move(message)), utf8_(message_.toUtf8()), box_(box) {}
    const QString& message() const noexcept { return message_; }
    FailureBox box() const noexcept { return box_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
    FailureBox box_;
};

}  // namespace brovanta
