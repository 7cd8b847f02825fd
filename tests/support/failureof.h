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

}  // namespace brovanta
