#pragma once

#include <QString>
#include <utility>

#include "failure.h"

namespace brovanta {

// The message of the Failure that `work` throws; empty when it throws none. Any other
// exception goes on to the test, which then fails naming it.
template <class Work>
QString FailureOf(Work&& work) {
    try {
        std::forward<Work>(work)();
    } catch (const Failure& failure) {
        return failure.message();
    }
    return {};
}

// The message of the notice that `work` ends with (a Failure shown in the plain notice
// box); empty when it throws none, and the failure box's text marked as such.
template <class Work>
QString NoticeOf(Work&& work) {
    try {
        std::forward<Work>(work)();
    } catch (const Failure& failure) {
        return failure.box() == FailureBox::Notice
                   ? failure.message()
                   : QStringLiteral("(failure) ") + failure.message();
    }
    return {};
}

}  // namespace brovanta
